#include "features/notes/services/note_body.h"

#include "core/richtext/delta.h"
#include "core/richtext/delta_lines.h"

#include <QTextDocument>
#include <QThread>
#include <QThreadPool>
#include <memory>

namespace NoteBody {
Serialised serialise(const DeltaDocument::Snapshot& snapshot) {
    const Delta delta = DeltaDocument::fromSnapshot(snapshot);
    return {delta.toJson(), delta.plainText()};
}

Prepared prepare(const QString& deltaJson, const DocumentSettings& settings, QThread* uiThread) {
    Prepared prepared;
    if (deltaJson.isEmpty())
        return prepared;
    const std::optional<Delta> delta = Delta::fromJson(deltaJson);
    if (!delta)
        return prepared;
    const Delta normalized = delta->normalized();
    prepared.json = normalized.toJson();
    auto document = std::make_unique<QTextDocument>();
    document->setDefaultFont(settings.font);
    document->setDefaultTextOption(settings.option);
    document->setDocumentMargin(settings.margin);
    document->setIndentWidth(settings.indentWidth);
    DeltaDocument::loadLines(deltaLines(normalized), document.get());
    document->moveToThread(uiThread);
    prepared.document = document.release();
    return prepared;
}

void disposeAway(QTextDocument* document) {
    // An object that belongs to no thread may be taken over by any: the worker takes it, then
    // deletes it as its own.
    document->moveToThread(nullptr);
    QThreadPool::globalInstance()->start([document] {
        document->moveToThread(QThread::currentThread());
        delete document;
    });
}

int wordsIn(const QString& text) {
    int words = 0;
    bool inWord = false;
    for (const QChar c : text) {
        const bool space = c.isSpace();
        if (!space && !inWord)
            ++words;
        inWord = !space;
    }
    return words;
}
} // namespace NoteBody
