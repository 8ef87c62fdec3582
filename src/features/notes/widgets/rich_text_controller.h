#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTextEdit>
#include <optional>

class QTextDocument;

// What the formatting controls work on: the editor's document and its selection. Every control
// reads the style of the selection from here and formats the selection through here; the
// controller reports every change of text or selection.
class RichTextController final : public QObject {
    Q_OBJECT

public:
    explicit RichTextController(QTextEdit* editor, QObject* parent = nullptr);

    QTextEdit* editor() const { return _editor; }
    QTextDocument* document() const;

    // The attributes in force at the selection: the inline attributes of its first character
    // (or of what would be typed at the cursor) and the block attributes of its first line.
    QJsonObject selectionStyle() const;
    // Applies an attribute to the selection; a null value removes it. Block attributes format
    // every line the selection touches. An inline attribute on a collapsed cursor applies to
    // what is typed next.
    void formatSelection(const QString& key, const QJsonValue& value);
    // Turns an inline attribute off when the selection has it, else on (the editor's Ctrl+B,
    // Ctrl+I and Ctrl+U).
    void toggle(const QString& key);
    // True when the selection is not collapsed.
    bool hasSelection() const;

    void undo();
    void redo();

Q_SIGNALS:
    // Text, formatting or selection changed.
    void changed();

private:
    void invalidate();

    QPointer<QTextEdit> _editor;
    // The style of the selection, worked out once per change however many controls ask.
    mutable std::optional<QJsonObject> _style;
};
