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

    bool isSelected() const { return _selected; }
    QString label() const { return _label; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QWidget* _icon;
    QString _label;
    bool _selected;
    QColor _activeColor;
    QColor _textColor;
    std::function<void()> _onTap;
    QVariantAnimation* _fade;
    qreal _backgroundOpacity = 0;
};
