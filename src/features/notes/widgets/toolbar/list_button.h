#pragma once

#include <QPointer>
#include <QString>
#include <QToolButton>

class RichTextController;

// A list kind ("ordered", "bullet", "unchecked"): white while the selection's line is in any
// list.
class ListButton final : public QToolButton {
    Q_OBJECT

public:
    ListButton(RichTextController* controller, const QString& kind, const QString& glyph,
               const QString& accessibleName, QWidget* parent = nullptr);
    bool isActive() const { return _active; }

private:
    void refresh();

    QPointer<RichTextController> _controller;
    QString _kind;
    bool _active = false;
};
