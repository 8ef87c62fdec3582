#pragma once

#include <QPointer>
#include <QString>
#include <QToolButton>

class RichTextController;

// An inline or block style that is on or off (bold, italic, underline, strike, code block,
// quote): white while the selection has it, grey otherwise. A tap applies it; it never removes
// it.
class StyleButton final : public QToolButton {
    Q_OBJECT

public:
    StyleButton(RichTextController* controller, const QString& attribute, const QString& glyph,
                const QString& accessibleName, QWidget* parent = nullptr);
    bool isActive() const { return _active; }
    QString attribute() const { return _attribute; }

private:
    void refresh();

    QPointer<RichTextController> _controller;
    QString _attribute;
    bool _active = false;
};
