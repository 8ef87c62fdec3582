#pragma once

#include <QColor>
#include <QWidget>
#include <functional>

class QVariantAnimation;

// One item of the bottom navigation: an icon above a one-line label, on a soft background
// when selected.
class NavItem final : public QWidget {
    Q_OBJECT

public:
    NavItem(QWidget* icon, const QString& label, bool isSelected, const QColor& activeColor,
            const QColor& textColor, std::function<void()> onTap, QWidget* parent = nullptr);

    // How strongly the chosen item's shade (the active colour) covers the bar.
    static constexpr qreal selectedShade = 0.18;

    bool isSelected() const { return _selected; }
    QString label() const { return _label; }
    // What the item lies on (the bar's colour), so that its label reads there.
    void setGround(const QColor& ground) {
        _ground = ground;
        update();
    }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QWidget* _icon;
    QString _label;
    bool _selected;
    QColor _activeColor;
    QColor _textColor;
    QColor _ground;
    std::function<void()> _onTap;
    QVariantAnimation* _fade;
    qreal _backgroundOpacity = 0;
};
