#pragma once

#include <QAccessibleWidget>

class MWStackedBarGraph;

// The graph as assistive technology sees it: a chart whose children are its
// bars, each named by its title and described by its values.
class MWStackedBarGraphAccessible : public QAccessibleWidget
{
public:
    explicit MWStackedBarGraphAccessible(MWStackedBarGraph *graph);

    static void installFactory();
    // Drops the bar interfaces handed out so far; the next question builds
    // them afresh from the new bars.
    static void forgetBars(MWStackedBarGraph *graph);
    // Tells assistive technology that the keyboard is on this bar now, so
    // that its title and details are read.
    static void announceFocusedBar(MWStackedBarGraph *graph, int index);

    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;
    QString text(QAccessible::Text type) const override;
    QAccessibleInterface *focusChild() const override;

private:
    MWStackedBarGraph *graph() const;
};
