#pragma once

#include <QPointer>
#include <QString>
#include <QToolButton>

class Registry;
class RichTextController;

// An alignment ("left", "center", "right", "justify") or, with `isDirection`, a writing
// direction ("ltr", "rtl") drawn with its SVG icon. The alignment buttons are all highlighted
// while the line has any alignment; a direction button only while the line has its direction.
class AlignButton final : public QToolButton {
    Q_OBJECT

public:
    AlignButton(Registry& registry, RichTextController* controller, const QString& key, const QString& value,
                const QString& iconName, const QString& iconStyle, const QString& accessibleName,
                QWidget* parent = nullptr);
    bool isHighlighted() const { return _highlighted; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    QPointer<RichTextController> _controller;
    QString _key;
    QString _value;
    bool _highlighted = false;
};
