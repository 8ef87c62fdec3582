#include "features/notes/services/note_body.h"

#include "core/richtext/delta.h"
#include "core/richtext/delta_lines.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTextDocument>
#include <QThread>
#include <QThreadPool>
#include <memory>

namespace NoteBody {
QThreadPool* worker() {
    // Owned by the application, which waits for the work left when it ends.
    static QPointer<QThreadPool> pool;
    if (!pool) {
        pool = new QThreadPool(QCoreApplication::instance());
        pool->setMaxThreadCount(1);
        pool->setExpiryTimeout(-1);
    }
    return pool;
}

Serialised serialise(const DeltaDocument::Snapshot& snapshot) {
    const Delta delta = DeltaDocument::fromSnapshot(snapshot);
    return {delta.toJson(), delta.plainText()};
}

Prepared prepare(const QString& deltaJson, const DocumentSettings& settings, QThread* uiThread) {
    Prepared prepared;
    if (deltaJson.isEmpty())
        return prepared;
    QList<DeltaLine> lines;
    {
        // Each form is dropped once the next is made: the peak holds two of them, not four.
        std::optional<Delta> delta = Delta::fromJson(deltaJson);
        if (!delta)
            return prepared;
        const Delta normalized = delta->normalized();
        delta.reset();
        prepared.json = normalized.toJson();
        lines = deltaLines(normalized);
    }
    auto document = std::make_unique<QTextDocument>();
    document->setDefaultFont(settings.font);
    document->setDefaultTextOption(settings.option);
    document->setDocumentMargin(settings.margin);
    document->setIndentWidth(settings.indentWidth);
    DeltaDocument::loadLines(lines, document.get());
    lines.clear();
    document->moveToThread(uiThread);
    prepared.document = document.release();
    return prepared;
}

void disposeAway(QTextDocument* document) {
    // An object that belongs to no thread may be taken over by any: the worker takes it, then
    // deletes it as its own.
    document->moveToThread(nullptr);
    worker()->start([document] {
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
