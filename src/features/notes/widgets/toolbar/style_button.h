#pragma once

#include <QJsonValue>
#include <QPointer>
#include <QString>
#include <QToolButton>

class RichTextController;

// An inline or block style that is on or off (bold, italic, underline, strike, code block,
// quote): white while the selection has it, grey otherwise. A tap applies it; it never removes
// it.
class StyleButton : public QToolButton {
    Q_OBJECT

public:
    StyleButton(RichTextController* controller, const QString& attribute, const QString& glyph,
                const QString& accessibleName, QWidget* parent = nullptr);
    bool isActive() const { return _active; }
    QString attribute() const { return _attribute; }

protected:
    // A tap sets `attribute` to `value`; the button is white while the selection has the
    // attribute, whatever its value.
    StyleButton(RichTextController* controller, const QString& attribute, const QJsonValue& value,
                const QString& glyph, const QString& accessibleName, QWidget* parent);
    void changeEvent(QEvent* event) override;

private:
    void refresh();

    QPointer<RichTextController> _controller;
    QString _attribute;
    QJsonValue _value;
    bool _active = false;
};
