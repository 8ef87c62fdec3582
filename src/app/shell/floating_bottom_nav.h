#pragma once

#include "shared/widgets/shell_host.h"

#include <QColor>
#include <QList>
#include <QWidget>

class ShellEnvironment;
class QHBoxLayout;

// The narrow layout's navigation: a pill of four items near the bottom edge. It finds the
// router through the navigator it lives under.
class FloatingBottomNav final : public QWidget {
    Q_OBJECT

public:
    FloatingBottomNav(int navIndex, const QColor& accentColor, const QColor& activeColor,
                      const QColor& textColor, ShellEnvironment& env, QWidget* parent = nullptr);

    static constexpr int maxWidth = 500;
    static constexpr int height = ShellHost::bottomNavHeight;
    static constexpr int bottomMargin = ShellHost::bottomNavMargin;

    void setState(int navIndex, const QColor& accentColor, const QColor& activeColor,
                  const QColor& textColor);
    // Places the pill centred near the bottom of its parent.
    void place();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QColor barColor() const;
    void rebuildItems();
    void tap(int index);

    int _navIndex;
    QColor _accent;
    QColor _active;
    QColor _text;
    ShellEnvironment& _env;
    QHBoxLayout* _row;
};
