/*
 * Translates between the editor's cursor state and one flat JSON object of attributes, with
 * DeltaDocument doing the conversion both ways. The merged style is cached in `_style`; editor
 * signals and the edits made here drop that cache, and `changed()` then tells listeners to read it
 * again. An edit goes to one of three targets: the lines touched, the selected characters, or the
 * format of what is typed next.
 */
#include "features/notes/widgets/rich_text_controller.h"

#include "core/richtext/delta_attributes.h"
#include "core/richtext/delta_document.h"

#include <QShortcut>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <utility>

RichTextController::RichTextController(QTextEdit* editor, QObject* parent)
    : QObject(parent)
    , _editor(editor) {
    connect(editor, &QTextEdit::textChanged, this, &RichTextController::invalidate);
    connect(editor, &QTextEdit::cursorPositionChanged, this, &RichTextController::invalidate);
    connect(editor, &QTextEdit::selectionChanged, this, &RichTextController::invalidate);
    connect(editor, &QTextEdit::currentCharFormatChanged, this, &RichTextController::invalidate);
    // The usual keys of a desktop editor turn bold, italic and underline on and off.
    const std::pair<QKeySequence::StandardKey, QString> keys[] = {
        {QKeySequence::Bold, QStringLiteral("bold")},
        {QKeySequence::Italic, QStringLiteral("italic")},
        {QKeySequence::Underline, QStringLiteral("underline")}};
    for (const auto& [key, attribute] : keys) {
        // `WidgetShortcut` limits the keys to the time the editor itself has focus, so Ctrl+B in
        // another field of the same window does not format the note.
        auto* shortcut = new QShortcut(key, editor, nullptr, nullptr, Qt::WidgetShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, attribute] { toggle(attribute); });
    }
}

void RichTextController::toggle(const QString& key) {
    // A key counts as on when it is present, whatever its value. With {"bold": true} the call
    // passes null, which removes the attribute; without the key it passes true.
    formatSelection(key, selectionStyle().contains(key) ? QJsonValue() : QJsonValue(true));
}

void RichTextController::invalidate() {
    // The cache must be emptied before `selectionStyle()` runs, or it would hand back the old
    // object and the comparison could never differ. If nothing was cached, no listener has read
    // the style since the last change, so the signal goes out without a comparison.
    const std::optional<QJsonObject> before = std::exchange(_style, std::nullopt);
    // The controls only need to hear of a change of the style they show.
    if (!before || selectionStyle() != *before)
        Q_EMIT changed();
}

QTextDocument* RichTextController::document() const {
    return _editor ? _editor->document() : nullptr;
}

bool RichTextController::hasSelection() const {
    return _editor && _editor->textCursor().hasSelection();
}

QJsonObject RichTextController::selectionStyle() const {
    if (!_editor)
        return {};
    if (_style)
        return *_style;
    const QTextCursor cursor = _editor->textCursor();
    QJsonObject style;
    if (cursor.hasSelection()) {
        // The format of the first selected character.
        QTextCursor first(cursor.document());
        // `charFormat()` describes the character before the cursor. For a selection from 3 to 7
        // the first character lies between 3 and 4, so the cursor has to stand at 4.
        first.setPosition(cursor.selectionStart() + 1);
        style = DeltaDocument::inlineAttributes(first.charFormat());
    } else {
        style = DeltaDocument::inlineAttributes(_editor->currentCharFormat());
    }
    QTextCursor line(cursor.document());
    line.setPosition(cursor.selectionStart());
    const QJsonObject block = DeltaDocument::blockAttributes(line.blockFormat());
    for (auto it = block.begin(); it != block.end(); ++it)
        style.insert(it.key(), it.value());
    _style = style;
    return style;
}

void RichTextController::formatSelection(const QString& key, const QJsonValue& value) {
    if (!_editor)
        return;
    QTextCursor cursor = _editor->textCursor();
    if (DeltaAttributes::isBlockKey(key)) {
        // Taken before the line is changed, so that nothing the block edit does to the current
        // format can get into it.
        const QJsonObject typing = DeltaDocument::inlineAttributes(_editor->currentCharFormat());
        DeltaDocument::applyBlockAttribute(cursor, key, value);
        if (!cursor.hasSelection()) {
            // What is typed next at the cursor keeps its own styles and takes the line's look,
            // also when those styles were chosen at the cursor before.
            const QJsonObject line = DeltaDocument::blockAttributes(_editor->textCursor().blockFormat());
            _editor->setCurrentCharFormat(DeltaDocument::charFormat(typing, line));
        }
    } else if (cursor.hasSelection()) {
        DeltaDocument::applyInlineAttribute(cursor, key, value);
    } else {
        // What is typed next carries the attribute.
        QJsonObject attributes = DeltaDocument::inlineAttributes(_editor->currentCharFormat());
        if (value.isNull() || value.isUndefined())
            attributes.remove(key);
        else
            attributes.insert(key, value);
        _editor->setCurrentCharFormat(DeltaDocument::charFormat(attributes));
    }
    // The cache is dropped before the signal, because listeners read the style from inside their
    // slots.
    _style.reset();
    Q_EMIT changed();
}

void RichTextController::undo() {
    if (_editor)
        _editor->undo();
    _style.reset();
    Q_EMIT changed();
}

void RichTextController::redo() {
    if (_editor)
        _editor->redo();
    _style.reset();
    Q_EMIT changed();
}
