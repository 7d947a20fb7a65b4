/*
 * Drives the battery notification rules over a fake sysfs power_supply folder, or over canned
 * readings, and checks what each check delivers. The fixture builds an APBattery on a
 * PLSysfsPowerSources that reads the fake folder, then APBatteryNotifications over that battery,
 * the preferences, a notification centre and a sleep/wake watcher. Deliveries land in a recording
 * presenter and are taken out after each check as subtitle/text pairs. Table-driven stories run a
 * sequence of readings with one check after each. The other tests cover start, ticks, sleep,
 * settings changes, log lines, sounds, withdrawal and real own windows. Settings and any charge
 * limit must be set before the first reading builds the rules.
 */
#include "APBattery.h"
#include "APBatteryNotifications.h"
#include "APBatteryTickSchedule.h"
#include "FakePowerSupply.h"
#include "LogCapture.h"
#include "MWNWindowStack.h"
#include "MWPreferences.h"
#include "MWUserNotificationCenter.h"
#include "MWUserNotificationWindowController.h"
#include "NotificationTestSupport.h"
#include "PLPowerSources.h"
#include "PLSleepWake.h"
#include "PLSound.h"
#include "PLSysfsPowerSources.h"

#include <QLabel>
#include <QPointer>
#include <gtest/gtest.h>
#include <optional>

namespace {
// The exact body of the low-battery warning, also matched against withdrawn notifications and the
// own window's label.
const QString kLowBatteryText
    = QStringLiteral("Your computer will sleep soon unless plugged into a power outlet.");
const QString kFullyChargedText = QStringLiteral("Your battery is now fully charged.");

// One story's notification preferences. The flags are ints (0 or 1) because map() writes them into
// the preference map unchanged, so the defaults turn every rule off.
struct Settings
{
    int low = 0;
    int level = 0;
    // The chosen discharging level, in percent, written as "level-amount" of the "Battery"
    // section.
    int levelAmount = 20;
    int reminder = 0;
    int chargingLevel = 0;
    // The charging level, in percent, written as "level-amount" of the "Charging" section, so the
    // two sections keep separate amounts under the same key.
    int chargingAmount = 80;
    int full = 0;

    // Builds the two-section map that setNotifications takes, with a fixed "reminder-amount" of
    // 10. For example, {.level = 1, .levelAmount = 20, .reminder = 1} gives Battery {low 0, level
    // 1, amount 20, reminder 1, reminder-amount 10} and Charging {level 0, amount 80, full 0}.
    QVariantMap map() const
    {
        return {
            {QStringLiteral("Battery"),
                QVariantMap {{QStringLiteral("low-battery-enabled"), low},
                    {QStringLiteral("level-enabled"), level}, {QStringLiteral("level-amount"), levelAmount},
                    {QStringLiteral("reminder-enabled"), reminder}, {QStringLiteral("reminder-amount"), 10}}},
            {QStringLiteral("Charging"),
                QVariantMap {{QStringLiteral("level-enabled"), chargingLevel},
                    {QStringLiteral("level-amount"), chargingAmount},
                    {QStringLiteral("fully-charged-enabled"), full}}},
        };
    }
};

// The four power states setPower maps onto the sysfs status strings. Only Battery takes the
// adapter offline.
enum class Power { Battery, Charging, NotCharging, Full };

// What one notification said: subtitle, then informative text.
using Shown = std::pair<QString, QString>;

// Expected text of a level notification: the percentage in the subtitle, and the next reminder in
// the informative text or empty when none is pending. For example, level(20, 10) gives "Your
// battery has reached 20%" and "Next reminder at 10%".
Shown level(int percent, std::optional<int> next = std::nullopt)
{
    return {QStringLiteral("Your battery has reached %1%").arg(percent),
        next ? QStringLiteral("Next reminder at %1%").arg(*next) : QString()};
}
// The low-battery warning has no subtitle, only its body.
const Shown kLow {QString(), kLowBatteryText};
// Without a charge limit, the fully charged notification has a subtitle and no informative text.
const Shown kFull {kFullyChargedText, QString()};

// One reading and what the check after it must deliver: exactly one notification with this text,
// or none when shown is empty.
struct Step
{
    int percent;
    Power power;
    std::optional<Shown> shown;
};

// The battery as canned readings, for values the kernel never reports (it
// gives whole percentages, and "Full" is never also "Charging").
class CannedPowerSources : public PLPowerSources
{
public:
    // Returns the same reading on every call, so a test fixes the battery's state by filling the
    // reading before building the battery. Left default, it serves as a machine without a battery.
    PLPowerSourceReading read() override { return reading; }
    PLPowerSourceReading reading;
};

// Fresh rules over a fake power_supply folder; what they deliver lands in a
// recording presenter of the test's delivery centre (there is no session
// bus in this program, so the centre uses its own-window side).
class NotificationRulesTest : public ::testing::Test
{
protected:
    // The centre is created without a desktop connection, so the assertion holds and deliveries go
    // to the window presenter. That presenter is replaced by a recorder that the centre owns, and
    // a raw pointer to it is kept. The sound is emptied because takeShown expects none.
    void SetUp() override
    {
        ASSERT_FALSE(center->supportsNotificationCenter());
        auto recorder = std::make_unique<RecordingPresenter>();
        presenter = recorder.get();
        center->setWindowPresenter(std::move(recorder));
        preferences.setSoundName(QString());
    }

    // Rewriting the settings also resets rules that already exist: pending reminders and the
    // memory of past alerts are cleared.
    void useSettings(const Settings &settings) { preferences.setNotifications(settings.map()); }

    // Sets the first reading and only then builds the battery and the rules, so the rules' first
    // check sees the state the test starts from.
    void makeRules(int percent, Power power)
    {
        supply.addLaptop(false);
        // Written into the folder before the battery is built, so its first read already sees the
        // limit.
        if (chargeLimit)
            supply.setAttribute(QStringLiteral("BAT0"), QStringLiteral("charge_control_end_threshold"),
                QString::number(*chargeLimit));
        // No update, because the battery does not exist yet and the update path dereferences it.
        setPower(percent, power, false);
        battery = std::make_unique<APBattery>(std::make_unique<PLSysfsPowerSources>(supply.root(), nullptr));
        rules = makeRulesOver(battery.get());
    }

    // The rules hold raw pointers to the battery and to the fixture's preferences, centre and
    // watcher, so all of these must outlive the returned object.
    std::unique_ptr<APBatteryNotifications> makeRulesOver(APBattery *model)
    {
        return std::make_unique<APBatteryNotifications>(model, &preferences, center.get(), sleepWake.get());
    }

    // Writes capacity, status and adapter into the fake folder. With update, the source re-reads
    // and the battery updates at once instead of waiting for the source's timer. The cast holds
    // only for batteries built by makeRules.
    void setPower(int percent, Power power, bool update = true)
    {
        supply.setCapacity(percent);
        switch (power) {
        case Power::Battery:
            supply.setStatus(QStringLiteral("Discharging"));
            break;
        case Power::Charging:
            supply.setStatus(QStringLiteral("Charging"));
            break;
        case Power::NotCharging:
            supply.setStatus(QStringLiteral("Not charging"));
            break;
        case Power::Full:
            supply.setStatus(QStringLiteral("Full"));
            break;
        }
        // The adapter is online for every state but Battery, so NotCharging and Full both count as
        // on the adapter.
        supply.setAdapterOnline(power != Power::Battery);
        if (update) {
            static_cast<PLSysfsPowerSources *>(battery->powerSources())->recheck();
            battery->update();
        }
    }

    // Everything delivered since the last call.
    QList<Shown> takeShown()
    {
        // Each delivery is checked for the app title, no action button and no sound, because every
        // rule here delivers plainly with the sound name emptied.
        QList<Shown> shown;
        for (const MWUserNotification &n : std::as_const(presenter->presented)) {
            EXPECT_EQ(n.title(), QStringLiteral("Ampora"));
            EXPECT_FALSE(n.hasActionButton());
            EXPECT_TRUE(n.soundName().isEmpty());
            shown.append({n.subtitle(), n.informativeText()});
        }
        // Cleared so the next call sees only later deliveries.
        presenter->presented.clear();
        return shown;
    }

    // The first step builds the rules at its reading; each later step changes the reading in place
    // and updates the battery before the check, so the rules keep their memory across steps.
    void runSteps(const std::vector<Step> &steps)
    {
        for (std::size_t i = 0; i < steps.size(); ++i) {
            const Step &step = steps[i];
            // Failures name the step index and its percentage, e.g. "step 3 at 15 %".
            SCOPED_TRACE(::testing::Message() << "step " << i << " at " << step.percent << " %");
            if (!rules)
                makeRules(step.percent, step.power);
            else
                setPower(step.percent, step.power);
            // Confirms the reading arrived as a fraction (20 gives 0.2), so a failing expectation
            // points at the rules, not at the fake folder.
            ASSERT_NEAR(battery->chargeLevel(), step.percent / 100.0, 1e-9);
            rules->check();
            const QList<Shown> shown = takeShown();
            if (step.shown) {
                // A check that is expected to deliver must deliver exactly one notification.
                ASSERT_EQ(shown.size(), 1);
                EXPECT_EQ(shown[0].first, step.shown->first);
                EXPECT_EQ(shown[0].second, step.shown->second);
            } else {
                // value(0) gives an empty pair on an empty list, so the message is empty when the
                // expectation holds.
                EXPECT_TRUE(shown.isEmpty()) << qPrintable(shown.value(0).first);
            }
        }
    }

    // Built on the default settings path; each test writes its own notification map and empty
    // sound before building rules.
    MWPreferences preferences {MWPreferences::defaultSettingsPath()};
    // Also used by tests to simulate sleep and wake without the system doing so.
    std::unique_ptr<PLSleepWake> sleepWake = PLSleepWake::watchingSystemBus();
    // nullptr gives a centre without a desktop service, which SetUp relies on.
    std::unique_ptr<MWUserNotificationCenter> center = std::make_unique<MWUserNotificationCenter>(nullptr);
    // Owned by the centre; valid until the centre or its presenter is replaced.
    RecordingPresenter *presenter = nullptr;
    FakePowerSupply supply;
    // Empty until makeRules or the first story step creates it.
    std::unique_ptr<APBattery> battery;
    // Declared last so it is destroyed first, before the battery, centre, preferences and watcher
    // it points to.
    std::unique_ptr<APBatteryNotifications> rules;
    // The firmware's charge limit, percent, for batteries that have one.
    std::optional<int> chargeLimit;
};

// A named story: its settings, its readings in order, and an optional firmware charge limit. An
// empty limit writes no threshold attribute into the folder.
struct Story
{
    const char *name;
    Settings settings;
    std::vector<Step> steps;
    std::optional<int> chargeLimit = std::nullopt;
};

// Lets gtest print a story by its name in failure messages instead of dumping its bytes.
void PrintTo(const Story &story, std::ostream *os)
{
    *os << story.name;
}

class NotificationRulesStory : public NotificationRulesTest, public ::testing::WithParamInterface<Story>
{
};

// The charge limit is stored before runSteps, because the first step's makeRules writes it into
// the fake folder.
TEST_P(NotificationRulesStory, ShowsWhatTheLadderAndFilterAllow)
{
    useSettings(GetParam().settings);
    chargeLimit = GetParam().chargeLimit;
    runSteps(GetParam().steps);
}

// With a charge limit, the full notification also names the limit in its informative text.
const Shown kFullAtLimit80 {kFullyChargedText, QStringLiteral("Charging stops at the 80% limit.")};

// Each story's steps run in order against one set of rules. For example, in Level20WithReminders,
// 21 % gives nothing, 20 % gives level(20, 10), 15 % gives nothing because the pending reminder is
// at 10, and 10 % gives level(10, 5). Then 5 % gives level(5, 1), 1 % gives level(1) with no
// further reminder, and the repeat at 1 % gives nothing.
const Story kStories[] = {
    // Under a charge limit the battery is as full as it gets at the limit.
    {"FullyChargedAtTheChargeLimit", {.full = 1},
        {{75, Power::Charging, std::nullopt}, {80, Power::Charging, kFullAtLimit80},
            {80, Power::NotCharging, std::nullopt}},
        80},
    {"FirmwareStoppingAPointShortOfTheLimitIsFull", {.full = 1},
        {{75, Power::Charging, std::nullopt}, {79, Power::NotCharging, kFullAtLimit80}}, 80},
    {"HeldBackBelowTheLimitIsNotFull", {.full = 1},
        {{60, Power::Charging, std::nullopt}, {70, Power::NotCharging, std::nullopt},
            {70, Power::Charging, std::nullopt}},
        80},
    {"NoLimitAt100MeansFullAtFull", {.full = 1},
        {{80, Power::Charging, std::nullopt}, {99, Power::Charging, std::nullopt}, {100, Power::Full, kFull}},
        100},
    // A start below the chosen level of 20 % alerts at once.
    {"LowAtExactlyFiveShownOnce", {.low = 1, .level = 1, .reminder = 1},
        {{6, Power::Battery, level(6, 5)}, {5, Power::Battery, kLow}, {5, Power::Battery, std::nullopt},
            {4, Power::Battery, std::nullopt}}},
    {"LowAtThreeStaysQuietUntilCharging", {.low = 1},
        {{3, Power::Battery, kLow}, {3, Power::Battery, std::nullopt}, {3, Power::Battery, std::nullopt},
            {3, Power::Charging, std::nullopt}, {3, Power::Battery, kLow}}},
    {"Level20WithReminders", {.level = 1, .levelAmount = 20, .reminder = 1},
        {{21, Power::Battery, std::nullopt}, {20, Power::Battery, level(20, 10)},
            {20, Power::Battery, std::nullopt}, {15, Power::Battery, std::nullopt},
            {10, Power::Battery, level(10, 5)}, {5, Power::Battery, level(5, 1)},
            {1, Power::Battery, level(1)}, {1, Power::Battery, std::nullopt}}},
    {"Level20WithoutReminders", {.level = 1, .levelAmount = 20},
        {{21, Power::Battery, std::nullopt}, {20, Power::Battery, level(20)},
            {10, Power::Battery, std::nullopt}, {5, Power::Battery, std::nullopt},
            {1, Power::Battery, std::nullopt}}},
    // A step jumped over between two checks still gets its alert, once.
    {"DropFrom22To18AlertsAtOnce", {.level = 1, .levelAmount = 20},
        {{22, Power::Battery, std::nullopt}, {18, Power::Battery, level(18)},
            {15, Power::Battery, std::nullopt}, {10, Power::Battery, std::nullopt},
            {9, Power::Battery, std::nullopt}}},
    {"JumpFrom57To19GivesOneAlert", {.level = 1, .levelAmount = 20, .reminder = 1},
        {{57, Power::Battery, std::nullopt}, {19, Power::Battery, level(19, 10)},
            {19, Power::Battery, std::nullopt}, {15, Power::Battery, std::nullopt},
            {10, Power::Battery, level(10, 5)}}},
    {"JumpFrom57To4GivesOneCriticalWarning", {.low = 1, .level = 1, .levelAmount = 20, .reminder = 1},
        {{57, Power::Battery, std::nullopt}, {4, Power::Battery, kLow}, {4, Power::Battery, std::nullopt},
            {1, Power::Battery, std::nullopt}}},
    {"CrossingTwiceGivesTwoAlerts", {.level = 1, .levelAmount = 20},
        {{25, Power::Battery, std::nullopt}, {19, Power::Battery, level(19)},
            {25, Power::Battery, std::nullopt}, {19, Power::Battery, level(19)},
            {19, Power::Battery, std::nullopt}}},
    {"StartBelowTheLevelAlertsOnce", {.level = 1, .levelAmount = 20},
        {{15, Power::Battery, level(15)}, {15, Power::Battery, std::nullopt},
            {14, Power::Battery, std::nullopt}}},
    {"JumpPastSeveralStepsRemindsAtTheStepBelowTheCharge", {.level = 1, .levelAmount = 20, .reminder = 1},
        {{57, Power::Battery, std::nullopt}, {8, Power::Battery, level(8, 5)},
            {6, Power::Battery, std::nullopt}, {5, Power::Battery, level(5, 1)},
            {0, Power::Battery, level(0)}, {0, Power::Battery, std::nullopt}}},
    // A rise that stays below the chosen level re-arms only the reminders
    // below the charge; the chosen level's alert stands.
    {"RiseBelowTheLevelRearmsTheRemindersBelowIt", {.level = 1, .levelAmount = 20, .reminder = 1},
        {{20, Power::Battery, level(20, 10)}, {10, Power::Battery, level(10, 5)},
            {15, Power::Battery, std::nullopt}, {10, Power::Battery, level(10, 5)},
            {19, Power::Battery, std::nullopt}}},
    {"LowWarningAgainAfterRisingAboveFive", {.low = 1},
        {{4, Power::Battery, kLow}, {6, Power::Battery, std::nullopt}, {5, Power::Battery, kLow}}},
    {"SnappedLevel99AlertsBelowIt", {.level = 1, .levelAmount = 97, .reminder = 1},
        {{100, Power::Battery, std::nullopt}, {95, Power::Battery, level(95, 90)},
            {90, Power::Battery, level(90, 80)}}},
    {"LowWarningTakesOverAtFive", {.low = 1, .level = 1, .levelAmount = 20, .reminder = 1},
        {{20, Power::Battery, level(20, 10)}, {10, Power::Battery, level(10, 5)}, {5, Power::Battery, kLow},
            {1, Power::Battery, std::nullopt}}},
    {"AdapterWithoutChargingSaysNothingAndClearsReminders",
        {.low = 1,
            .level = 1,
            .levelAmount = 20,
            .reminder = 1,
            .chargingLevel = 1,
            .chargingAmount = 5,
            .full = 1},
        {{20, Power::Battery, level(20, 10)}, {10, Power::Battery, level(10, 5)},
            {10, Power::NotCharging, std::nullopt}, {4, Power::NotCharging, std::nullopt},
            // The ladder starts again from the chosen level.
            {10, Power::Battery, level(10, 5)}}},
    // The adapter takes the warning back; unplugged again, it is given again.
    {"AdapterTakesTheLowWarningBackAndTheNextDischargeGivesItAgain", {.low = 1},
        {{3, Power::Battery, kLow}, {3, Power::NotCharging, std::nullopt}, {3, Power::Battery, kLow},
            {3, Power::Charging, std::nullopt}, {3, Power::Battery, kLow}}},
    {"OnTheAdapterNothingAtAll",
        {.low = 1,
            .level = 1,
            .levelAmount = 20,
            .reminder = 1,
            .chargingLevel = 1,
            .chargingAmount = 80,
            .full = 1},
        {{57, Power::NotCharging, std::nullopt}, {19, Power::NotCharging, std::nullopt},
            {4, Power::NotCharging, std::nullopt}, {100, Power::Full, std::nullopt}}},
    {"ChargingStartsAboveTheChargeLevel", {.chargingLevel = 1, .chargingAmount = 80},
        {{85, Power::Charging, level(85)}, {86, Power::Charging, std::nullopt},
            {87, Power::Battery, std::nullopt}}},
    {"ChargeLevelReportsTheWholePercentage", {.chargingLevel = 1, .chargingAmount = 50},
        {{57, Power::Charging, level(57)}}},
    {"FullyChargedAt100WhileCharging", {.full = 1},
        {{99, Power::Charging, std::nullopt}, {100, Power::Charging, kFull},
            {100, Power::Charging, std::nullopt},
            // Unplugged, then charged full again: news again.
            {99, Power::Battery, std::nullopt}, {95, Power::Charging, std::nullopt},
            {100, Power::Charging, kFull}}},
    {"FullAgainWhenTheNextChargeEndsAsFull", {.chargingLevel = 1, .chargingAmount = 90, .full = 1},
        {{95, Power::Charging, level(95)}, {97, Power::Full, kFull}, {97, Power::Battery, std::nullopt},
            {96, Power::Charging, level(96)}, {100, Power::Full, kFull}}},
    {"ChargeThatEndsAsFullIsAnnounced", {.full = 1},
        {{95, Power::Charging, std::nullopt}, {97, Power::Full, kFull}, {97, Power::Full, std::nullopt},
            {100, Power::Full, std::nullopt}}},
    {"AlreadyFullOnTheAdapterStaysQuiet", {.full = 1},
        {{100, Power::Full, std::nullopt}, {100, Power::Full, std::nullopt},
            // Unplugged and plugged back in while still full: nothing charged.
            {100, Power::Battery, std::nullopt}, {100, Power::Full, std::nullopt}}},
    {"FullyChargedWinsOverTheChargeLevel", {.chargingLevel = 1, .chargingAmount = 80, .full = 1},
        {{90, Power::Charging, level(90)}, {100, Power::Charging, kFull}, {90, Power::Charging, level(90)}}},
    {"ChargingClearsTheLevelAlert", {.level = 1, .levelAmount = 20},
        {{20, Power::Battery, level(20)}, {21, Power::Charging, std::nullopt},
            {20, Power::Battery, level(20)}}},
};

// Names each instance after its story; gtest accepts only letters, digits and underscores here,
// which the story names keep to.
INSTANTIATE_TEST_SUITE_P(Stories, NotificationRulesStory, ::testing::ValuesIn(kStories),
    [](const ::testing::TestParamInfo<Story> &story) { return std::string(story.param.name); });

// Canned capacities against a maximum of 4500 give fractional charges that whole sysfs percentages
// cannot express.
TEST_F(NotificationRulesTest, FractionalChargeJustAboveFiveIsNotLow)
{
    useSettings({.low = 1, .level = 1, .levelAmount = 20, .reminder = 1});
    const struct
    {
        quint64 currentCharge;
        Shown shown;
    } cases[] = {
        {243, level(5, 1)}, // 5.4 %: not low; the level check sees 5
        {225, kLow}, // 5.0 %
    };
    // A fresh battery and fresh rules for each case, so the first case's alert leaves no memory
    // that would hush the second.
    for (const auto &c : cases) {
        auto sources = std::make_unique<CannedPowerSources>();
        sources->reading.powerSources = {{{QStringLiteral("Type"), QStringLiteral("InternalBattery")}}};
        sources->reading.batteryProperties = QVariantMap {
            {QStringLiteral("CurrentCapacity"), c.currentCharge}, {QStringLiteral("MaxCapacity"), 4500}};
        APBattery canned(std::move(sources));
        // The charge level is the current capacity over the maximum, taken as is without rounding
        // to whole percent.
        ASSERT_NEAR(canned.chargeLevel(), double(c.currentCharge) / 4500.0, 1e-12);
        APBatteryNotifications fresh(&canned, &preferences, center.get(), sleepWake.get());
        fresh.check();
        const QList<Shown> shown = takeShown();
        ASSERT_EQ(shown.size(), 1);
        EXPECT_EQ(shown[0], c.shown);
    }
}

// A reading that says both charging and fully charged at 97 % gets the full notification, even
// though the charging level of 80 is also passed.
TEST_F(NotificationRulesTest, FullReportedAt97WhileCharging)
{
    useSettings({.chargingLevel = 1, .chargingAmount = 80, .full = 1});
    auto sources = std::make_unique<CannedPowerSources>();
    sources->reading.powerSources = {{{QStringLiteral("Type"), QStringLiteral("InternalBattery")},
        {QStringLiteral("Current Capacity"), 97}}};
    sources->reading.batteryProperties
        = QVariantMap {{QStringLiteral("IsCharging"), true}, {QStringLiteral("FullyCharged"), true}};
    sources->reading.timeRemainingEstimate = -2.0;
    APBattery canned(std::move(sources));
    APBatteryNotifications fresh(&canned, &preferences, center.get(), sleepWake.get());
    fresh.check();
    EXPECT_EQ(takeShown(), QList<Shown> {kFull});
}

// After the first alert the rules remember 20 as the last alert and 10 as the next reminder, and a
// second check stays quiet.
TEST_F(NotificationRulesTest, SettingsChangeClearsPendingReminderAndMemory)
{
    const Settings settings {.level = 1, .levelAmount = 20, .reminder = 1};
    useSettings(settings);
    makeRules(20, Power::Battery);
    rules->check();
    EXPECT_EQ(takeShown(), QList<Shown> {level(20, 10)});
    EXPECT_EQ(rules->nextAlert(), 10);
    EXPECT_EQ(rules->lastBatteryAlert(), 20.0);
    rules->check();
    EXPECT_TRUE(takeShown().isEmpty());

    // Writing identical settings still resets the rules: no next alert, the fresh-state last alert
    // value, and no last notification.
    useSettings(settings);
    EXPECT_EQ(rules->nextAlert(), APBatteryNotifications::kNoAlert);
    EXPECT_EQ(rules->lastBatteryAlert(), 9.223372036854776e18);
    EXPECT_EQ(rules->lastNotification(), APNotificationKindNone);
    // Starts from the chosen level again, not from the pending reminder.
    rules->check();
    EXPECT_EQ(takeShown(), QList<Shown> {level(20, 10)});
}

// No timer until start; start checks once at once and then runs its timer.
TEST_F(NotificationRulesTest, StartChecksAtOnceThenOnEveryOtherReadingTick)
{
    useSettings({.low = 1});
    makeRules(4, Power::Battery);
    EXPECT_EQ(rules->updateTimer(), nullptr);
    rules->start();
    EXPECT_EQ(takeShown(), QList<Shown> {kLow});
    ASSERT_NE(rules->updateTimer(), nullptr);
    EXPECT_EQ(rules->updateTimer()->interval(), 30.0);

    // The check runs in the wakeup of the 15 s re-read, every other one, on
    // what that re-read found: charging (which lets the warning come back),
    // then on battery again.
    auto *sources = static_cast<PLSysfsPowerSources *>(battery->powerSources());
    // Without update, so only the source's ticks re-read the folder.
    setPower(3, Power::Charging, false);
    sources->tick();
    // The second tick re-reads and runs a check on the charging reading, which clears the given
    // warning.
    sources->tick();
    setPower(3, Power::Battery, false);
    // The third tick re-reads the discharging state but runs no check; the fourth does and warns
    // again.
    sources->tick();
    EXPECT_TRUE(takeShown().isEmpty()) << "no check on an odd tick";
    sources->tick();
    EXPECT_EQ(takeShown(), QList<Shown> {kLow});
}

// Sleep drops the timer and forgets what was given; wake restarts and checks at once, so the same
// warning comes again.
TEST_F(NotificationRulesTest, SleepStopsAndWakeStartsAfresh)
{
    useSettings({.low = 1});
    makeRules(4, Power::Battery);
    rules->start();
    EXPECT_EQ(takeShown(), QList<Shown> {kLow});
    rules->check();
    EXPECT_TRUE(takeShown().isEmpty());

    sleepWake->simulateSleep();
    EXPECT_EQ(rules->updateTimer(), nullptr);
    EXPECT_EQ(rules->lastNotification(), APNotificationKindNone);
    EXPECT_TRUE(takeShown().isEmpty());

    sleepWake->simulateWake();
    ASSERT_NE(rules->updateTimer(), nullptr);
    EXPECT_EQ(takeShown(), QList<Shown> {kLow});
}

// A battery over an empty reading has no battery installed: start must deliver nothing and log
// nothing.
TEST_F(NotificationRulesTest, NoBatteryNoNotificationsAndNoWords)
{
    useSettings({.low = 1, .level = 1, .full = 1});
    APBattery none(std::make_unique<CannedPowerSources>());
    APBatteryNotifications fresh(&none, &preferences, center.get(), sleepWake.get());
    LogCapture log;
    fresh.start();
    EXPECT_TRUE(takeShown().isEmpty());
    EXPECT_TRUE(log.lines().isEmpty()) << qPrintable(log.lines().join(QLatin1Char('\n')));
    fresh.cancel();
}

// A battery (or a UPS) that gives no charge figure at all reads 0 %: no
// check runs on it, so no false low-battery warning; once a figure comes,
// the warning is given as usual.
TEST_F(NotificationRulesTest, AnUnknownLevelRaisesNoAlarm)
{
    useSettings({.low = 1, .level = 1, .levelAmount = 5});
    makeRules(3, Power::Battery);
    for (const char *attribute : {"capacity", "charge_full", "charge_full_design"})
        supply.removeAttribute(QStringLiteral("BAT0"), QLatin1String(attribute));
    static_cast<PLSysfsPowerSources *>(battery->powerSources())->recheck();
    battery->update();
    ASSERT_FALSE(battery->hasChargeLevel());
    rules->start();
    rules->check();
    EXPECT_TRUE(takeShown().isEmpty());

    // Restoring charge_full and rewriting capacity through setPower gives the figure back, and the
    // next check warns.
    supply.setAttribute(QStringLiteral("BAT0"), QStringLiteral("charge_full"), QStringLiteral("4500000"));
    setPower(3, Power::Battery);
    rules->check();
    EXPECT_EQ(takeShown(), QList<Shown> {kLow});
    rules->cancel();
}

// Sections without any enabled flag leave every rule off: no warning at 4 % on battery and nothing
// at 100 % charging.
TEST_F(NotificationRulesTest, MissingSectionsTurnEverythingOff)
{
    preferences.setNotifications(
        {{QStringLiteral("Battery"), QVariantMap {{QStringLiteral("level-amount"), 20}}}});
    makeRules(4, Power::Battery);
    rules->check();
    setPower(100, Power::Charging);
    rules->check();
    EXPECT_TRUE(takeShown().isEmpty());
}

// Each settings change also resets the rules' memory, so every check starts fresh. At 1 % only the
// level and reminder are on, and no reminder lies below 1, so the next value logged is the
// no-alert value. With the charging level left at its default 80, 90 % charging logs the charging
// line and 100 % the fully charged one.
TEST_F(NotificationRulesTest, WritesItsLogLines)
{
    LogCapture log;
    useSettings({.low = 1, .level = 1, .levelAmount = 10, .reminder = 1, .chargingLevel = 1, .full = 1});
    makeRules(10, Power::Battery);
    rules->check();
    setPower(1, Power::Battery);
    useSettings({.level = 1, .levelAmount = 10, .reminder = 1, .chargingLevel = 1, .full = 1});
    rules->check();
    setPower(4, Power::Battery);
    useSettings({.low = 1});
    rules->check();
    useSettings({.chargingLevel = 1, .full = 1});
    setPower(90, Power::Charging);
    rules->check();
    setPower(100, Power::Charging);
    rules->check();
    EXPECT_EQ(log.lines(),
        (QStringList {
            QStringLiteral("Showing on battery notification current: 10, next: 5"),
            QStringLiteral("Showing on battery notification current: 1, next: "
                           "9223372036854775807"),
            QStringLiteral("Showing low battery notification"),
            QStringLiteral("Showing charging notification"),
            QStringLiteral("Showing fully charged notification"),
        }));
}

// An unknown sound name is skipped silently and the notification is still delivered.
TEST_F(NotificationRulesTest, PlaysTheChosenSoundItselfAndSkipsAnUnknownOne)
{
    useSettings({.low = 1});
    makeRules(4, Power::Battery);
    LogCapture log;
    preferences.setSoundName(QStringLiteral("NoSuchSound"));
    rules->check();
    EXPECT_EQ(takeShown(), QList<Shown> {kLow});
    EXPECT_EQ(log.count(QStringLiteral("Could not play sound")), 0);

    if (PLSound::hasAudioOutput())
        GTEST_SKIP() << "this machine can play sounds";
    // Known sound, no audio device: delivered anyway, one line about it.
    preferences.setSoundName(QStringLiteral("Submarine"));
    // cancel clears what was given, so the same check at the same 4 % delivers the warning again,
    // this time trying the known sound.
    rules->cancel();
    rules->check();
    EXPECT_EQ(takeShown(), QList<Shown> {kLow});
    EXPECT_EQ(log.count(QStringLiteral("Could not play sound Submarine")), 1);
}

// The charger takes the warnings back: at once when the battery reports
// it, without waiting for the next check; the charge notifications stay.
TEST_F(NotificationRulesTest, ExternalPowerTakesTheWarningsBack)
{
    // A charging level of 3 makes the later charging reading at 4 % deliver a charge notification.
    useSettings(
        {.low = 1, .level = 1, .levelAmount = 20, .reminder = 1, .chargingLevel = 1, .chargingAmount = 3});
    makeRules(10, Power::Battery);
    rules->start();
    EXPECT_EQ(takeShown(), QList<Shown> {level(10, 5)});
    setPower(4, Power::Battery);
    rules->check();
    EXPECT_EQ(takeShown(), QList<Shown> {kLow});
    // The recorder holds both shown warnings, the level alert and the low warning.
    ASSERT_EQ(presenter->onShow.size(), 2);

    // setPower updates the battery, and the charger alone takes both warnings back before any
    // check runs; the low warning is withdrawn second.
    setPower(4, Power::Charging);
    EXPECT_TRUE(presenter->onShow.isEmpty());
    ASSERT_EQ(presenter->withdrawn.size(), 2);
    EXPECT_EQ(presenter->withdrawn[1].informativeText(), kLowBatteryText);

    rules->check();
    EXPECT_EQ(takeShown(), QList<Shown> {level(4)});
    setPower(5, Power::NotCharging);
    rules->check();
    // The charge notification stays shown on the adapter, unlike the warnings.
    EXPECT_EQ(presenter->onShow.size(), 1) << "the charge notification is not a warning";
    rules->cancel();
}

// A warning waiting for its date (own windows) is never shown once taken
// back; others waiting beside it still are.
TEST_F(NotificationRulesTest, WithdrawnBeforeItsDateIsNeverShown)
{
    // Builds a notification of the given kind whose delivery date lies msecs ahead, so the centre
    // holds it as scheduled.
    auto at = [](int kind, int msecs) {
        MWUserNotification n;
        n.setTitle(QStringLiteral("Ampora"));
        n.setUserInfo({{QStringLiteral("kind"), kind}});
        n.setDeliveryDate(QDateTime::currentDateTime().addMSecs(msecs));
        return n;
    };
    center->deliverNotification(at(APNotificationKindLowBattery, 50));
    center->deliverNotification(at(APNotificationKindFullyCharged, 150));
    ASSERT_EQ(center->scheduledNotificationCount(), 2);
    // Removal by kind also drops the scheduled one that is not yet shown.
    center->removeDeliveredNotifications([](const MWUserNotification &n) {
        return n.userInfo().value(QStringLiteral("kind")) == APNotificationKindLowBattery;
    });
    EXPECT_EQ(center->scheduledNotificationCount(), 1);
    // Waits past both dates; only the fully charged notification reaches the presenter.
    ASSERT_TRUE(pollUntil([&] { return !presenter->presented.isEmpty(); }));
    ASSERT_EQ(presenter->presented.size(), 1);
    EXPECT_EQ(
        presenter->presented[0].userInfo().value(QStringLiteral("kind")), APNotificationKindFullyCharged);
}

// With no notification service the low-battery warning of a start at 4 %
// comes up as an own window in the top slot.
TEST_F(NotificationRulesTest, OwnWindowAtSlotZeroWhenNoServiceRuns)
{
    useSettings({.low = 1, .level = 1, .levelAmount = 20});
    // Real own windows replace the recorder; the raw pointer stays valid while the centre owns the
    // stack.
    auto windows = std::make_unique<MWNWindowStack>();
    MWNWindowStack *stack = windows.get();
    center->setWindowPresenter(std::move(windows));
    makeRules(4, Power::Battery);
    rules->start();

    ASSERT_EQ(stack->windowControllers().size(), 1u);
    MWUserNotificationWindowController *controller = stack->windowControllers()[0].get();
    EXPECT_EQ(controller->titleLabel()->text(), QStringLiteral("Ampora"));
    // The subtitle label is hidden because the low warning has no subtitle.
    EXPECT_TRUE(controller->subtitleLabel()->isHidden());
    EXPECT_EQ(controller->informativeTextLabel()->text(), kLowBatteryText);
    QWidget *window = controller->window();
    // The window sits where the stack places slot 0 for a window of its size.
    EXPECT_EQ(window->geometry(), MWNWindowStack::screenFrameWithWindowFrame(window->geometry(), 0));
    ASSERT_TRUE(pollUntil([&] { return window->isVisible() && window->windowOpacity() == 1.0; }));

    // The charger comes: the window closes by itself.
    QPointer<QWidget> closing(window);
    // The charger takes the warning back: the stack drops the controller at once, and the window
    // then hides or is deleted.
    setPower(4, Power::Charging);
    EXPECT_TRUE(stack->windowControllers().empty());
    EXPECT_TRUE(pollUntil([&] { return !closing || !closing->isVisible(); }));
    rules->cancel();
}
} // namespace
