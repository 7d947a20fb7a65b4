#pragma once

#include "MWButtonCell.h"

#include <memory>

// A cell that draws with the theme of its bezel style: rounded push
// buttons with the push theme, textured rounded ones with the textured
// theme, any other style as the desktop's style draws it.
class MWMavericksButtonCell : public MWButtonCell
{
public:
    enum BezelStyle {
        RoundedBezelStyle = 1,
        TexturedRoundedBezelStyle = 11,
    };

    explicit MWMavericksButtonCell(int bezelStyle = RoundedBezelStyle);
    ~MWMavericksButtonCell() override;

    int bezelStyle() const { return m_bezelStyle; }

    const MWMavericksButtonTheme *buttonTheme() const override;
    void drawBezel(QPainter &painter, const QRectF &frame, const MWButton &button) const override;
    QRectF drawTitle(
        QPainter &painter, const QString &title, const QRectF &frame, const MWButton &button) const override;

protected:
    explicit MWMavericksButtonCell(std::unique_ptr<MWMavericksButtonTheme> theme);

private:
    int m_bezelStyle = RoundedBezelStyle;
    std::unique_ptr<MWMavericksButtonTheme> m_theme;
};
