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

    bool isSelected() const { return m_selected; }
    QString label() const { return m_label; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QWidget* m_icon;
    QString m_label;
    bool m_selected;
    QColor m_activeColor;
    QColor m_textColor;
    std::function<void()> m_onTap;
    QVariantAnimation* m_fade;
    qreal m_backgroundOpacity = 0;
};
