/*
 * Builds immutable condition trees over snapshot fields (comparisons, null tests, AND and OR),
 * where combining two predicates shares their nodes through shared_ptr instead of copying them.
 * The same tree is walked in two ways. appendSql renders SQL text with a "?" for each value and
 * collects those values in the order the placeholders appear. evaluate checks an in-memory
 * snapshot with a three-valued result, in which a missing field yields Unknown. sql() and
 * bindings() each walk the whole tree, and evaluate() accepts only True, as a SQL WHERE drops rows
 * whose condition is NULL.
 */
#include "APSnapshotPredicate.h"

#include <limits>

namespace {
// Unknown plays the part of SQL NULL: the result of comparing against a value the snapshot does
// not have.
enum class Truth { False, True, Unknown };

Truth fromBool(bool value)
{
    return value ? Truth::True : Truth::False;
}
} // namespace

struct APSnapshotPredicate::Node
{
    // Compare uses field, comparison and value; IsNull uses field only; And and Or use left and
    // right, which andPredicate and orPredicate set from existing predicates.
    enum class Kind { Compare, IsNull, And, Or } kind;
    Field field = Field::Date;
    Comparison comparison = Comparison::Equal;
    double value = 0;
    std::shared_ptr<const Node> left;
    std::shared_ptr<const Node> right;

    // Only these fixed names ever reach the SQL text; every caller-supplied number goes through
    // bindings instead.
    static const char *column(Field field)
    {
        switch (field) {
        case Field::Date:
            return "date";
        case Field::ChargeLevel:
            return "chargeLevel";
        case Field::IsCharging:
            return "isCharging";
        case Field::IsConnectedToPowerSource:
            return "isConnectedToPowerSource";
        case Field::IsFullyCharged:
            return "isFullyCharged";
        }
        return "date";
    }

    // Flags become 1.0 or 0.0, so "Equal 1" and "Equal 0" test them as the stored 0/1 integers do;
    // an unset optional stays nullopt and makes comparisons Unknown.
    static std::optional<double> read(const APSnapshot &s, Field field)
    {
        auto boolean = [](const std::optional<bool> &b) -> std::optional<double> {
            return b ? std::optional<double>(*b ? 1.0 : 0.0) : std::nullopt;
        };
        switch (field) {
        case Field::Date:
            return s.date;
        case Field::ChargeLevel:
            return s.chargeLevel;
        case Field::IsCharging:
            return boolean(s.isCharging);
        case Field::IsConnectedToPowerSource:
            return boolean(s.isConnectedToPowerSource);
        case Field::IsFullyCharged:
            return boolean(s.isFullyCharged);
        }
        return std::nullopt;
    }

    void appendSql(QString &sql, QList<double> &bindings) const
    {
        switch (kind) {
        case Kind::Compare: {
            // Indexed by int(comparison), so the order here must follow the Comparison enum:
            // Equal, Less, LessOrEqual, GreaterOrEqual.
            static const char *const operators[] = {" = ?", " < ?", " <= ?", " >= ?"};
            sql += QLatin1String(column(field)) + QLatin1String(operators[int(comparison)]);
            // The value is appended at the moment its "?" is written, which keeps bindings in
            // placeholder order across nested nodes.
            bindings << value;
            return;
        }
        case Kind::IsNull:
            sql += QLatin1String(column(field)) + QLatin1String(" IS NULL");
            return;
        case Kind::And:
        case Kind::Or:
            // Every binary node is parenthesised, so the tree's nesting survives SQL precedence.
            // For example, charging() renders "(isCharging = ? AND (chargeLevel IS NULL OR
            // chargeLevel < ?))" with bindings [1, 100].
            sql += QLatin1Char('(');
            left->appendSql(sql, bindings);
            sql += kind == Kind::And ? QLatin1String(" AND ") : QLatin1String(" OR ");
            right->appendSql(sql, bindings);
            sql += QLatin1Char(')');
            return;
        }
    }

    Truth evaluate(const APSnapshot &s) const
    {
        switch (kind) {
        case Kind::Compare: {
            const std::optional<double> v = read(s, field);
            // As in SQL, comparing a missing value is neither true nor false.
            if (!v)
                return Truth::Unknown;
            switch (comparison) {
            case Comparison::Equal:
                return fromBool(*v == value);
            case Comparison::Less:
                return fromBool(*v < value);
            case Comparison::LessOrEqual:
                return fromBool(*v <= value);
            case Comparison::GreaterOrEqual:
                return fromBool(*v >= value);
            }
            return Truth::Unknown;
        }
        case Kind::IsNull:
            // A null test always gives True or False, never Unknown.
            return fromBool(!read(s, field).has_value());
        // False on either side decides the result. True AND Unknown stays Unknown, so the whole
        // predicate does not select.
        case Kind::And: {
            const Truth a = left->evaluate(s);
            if (a == Truth::False)
                return Truth::False;
            const Truth b = right->evaluate(s);
            if (b == Truth::False)
                return Truth::False;
            return a == Truth::True && b == Truth::True ? Truth::True : Truth::Unknown;
        }
        // True on either side decides the result. For example, in charging() a missing chargeLevel
        // makes the IS NULL side True, so the OR is True.
        case Kind::Or: {
            const Truth a = left->evaluate(s);
            if (a == Truth::True)
                return Truth::True;
            const Truth b = right->evaluate(s);
            if (b == Truth::True)
                return Truth::True;
            return a == Truth::False && b == Truth::False ? Truth::False : Truth::Unknown;
        }
        }
        return Truth::Unknown;
    }
};

APSnapshotPredicate::APSnapshotPredicate(std::shared_ptr<const Node> node)
    : m_node(std::move(node))
{ }

APSnapshotPredicate APSnapshotPredicate::compare(Field field, Comparison comparison, double value)
{
    auto node = std::make_shared<Node>();
    node->kind = Node::Kind::Compare;
    node->field = field;
    node->comparison = comparison;
    node->value = value;
    return APSnapshotPredicate(std::move(node));
}

APSnapshotPredicate APSnapshotPredicate::isNull(Field field)
{
    auto node = std::make_shared<Node>();
    node->kind = Node::Kind::IsNull;
    node->field = field;
    return APSnapshotPredicate(std::move(node));
}

APSnapshotPredicate APSnapshotPredicate::andPredicate(
    const APSnapshotPredicate &left, const APSnapshotPredicate &right)
{
    auto node = std::make_shared<Node>();
    node->kind = Node::Kind::And;
    node->left = left.m_node;
    node->right = right.m_node;
    return APSnapshotPredicate(std::move(node));
}

APSnapshotPredicate APSnapshotPredicate::orPredicate(
    const APSnapshotPredicate &left, const APSnapshotPredicate &right)
{
    auto node = std::make_shared<Node>();
    node->kind = Node::Kind::Or;
    node->left = left.m_node;
    node->right = right.m_node;
    return APSnapshotPredicate(std::move(node));
}

APSnapshotPredicate APSnapshotPredicate::dateRange(double start, double end)
{
    return andPredicate(compare(Field::Date, Comparison::GreaterOrEqual, start),
        compare(Field::Date, Comparison::LessOrEqual, end));
}

APSnapshotPredicate APSnapshotPredicate::dateRange(const QDateTime &start, const QDateTime &end)
{
    // A missing end selects nothing.
    if (!start.isValid() || !end.isValid())
        return dateRange(std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity());
    // Milliseconds become fractional seconds, e.g. 1500 ms gives 1.5, to compare with the date
    // field.
    return dateRange(double(start.toMSecsSinceEpoch()) / 1000.0, double(end.toMSecsSinceEpoch()) / 1000.0);
}

APSnapshotPredicate APSnapshotPredicate::onBattery()
{
    // A snapshot with no IsConnectedToPowerSource flag gives Unknown here, so it does not count as
    // on battery.
    return compare(Field::IsConnectedToPowerSource, Comparison::Equal, 0);
}

APSnapshotPredicate APSnapshotPredicate::charging()
{
    // An unknown level counts as not yet full; a level of exactly 100 or more excludes the
    // snapshot.
    return andPredicate(compare(Field::IsCharging, Comparison::Equal, 1),
        orPredicate(isNull(Field::ChargeLevel), compare(Field::ChargeLevel, Comparison::Less, 100)));
}

APSnapshotPredicate APSnapshotPredicate::fullyCharged()
{
    // Either a 100 % level or the fully-charged flag is enough, but only while connected to power.
    return andPredicate(orPredicate(compare(Field::ChargeLevel, Comparison::Equal, 100),
                            compare(Field::IsFullyCharged, Comparison::Equal, 1)),
        compare(Field::IsConnectedToPowerSource, Comparison::Equal, 1));
}

QString APSnapshotPredicate::sql() const
{
    // Only the text is kept; the values gathered by the same walk are thrown away, and bindings()
    // repeats that walk.
    QString text;
    QList<double> unused;
    m_node->appendSql(text, unused);
    return text;
}

QList<double> APSnapshotPredicate::bindings() const
{
    QString unused;
    QList<double> values;
    m_node->appendSql(unused, values);
    return values;
}

bool APSnapshotPredicate::evaluate(const APSnapshot &snapshot) const
{
    // Unknown counts as not matching, so in-memory filtering keeps the same snapshots as the SQL
    // WHERE.
    return m_node->evaluate(snapshot) == Truth::True;
}
