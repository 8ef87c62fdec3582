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
    bool isActive() const { return m_active; }
    QString attribute() const { return m_attribute; }

private:
    void refresh();

    QPointer<RichTextController> m_controller;
    QString m_attribute;
    bool m_active = false;
};
