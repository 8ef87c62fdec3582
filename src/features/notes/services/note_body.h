#pragma once

#include "core/richtext/delta_document.h"

#include <QFont>
#include <QString>
#include <QTextOption>

class QTextDocument;
class QThread;
class QThreadPool;

// The note editor's body work that runs away from the UI thread: reading a stored body into a
// document, writing a document's stored forms, counting words.
namespace NoteBody {
// The one thread all of this runs on. A long note's body passes through several big buffers on
// every open and save; on one thread they reuse the memory that thread's allocator holds, where
// threads of their own would each keep a share of the process's peak.
QThreadPool* worker();

// The stored forms of a document.
struct Serialised {
    QString json;
    QString plain;
};

// Made from what was taken of the editor's document.
Serialised serialise(const DeltaDocument::Snapshot& snapshot);

// A stored note's body built into a document, handed over to the UI thread, and the stored form
// the editor gives back for it (what the next automatic save is compared with). No document when
// the stored text is not a readable Delta.
struct Prepared {
    // Owned by whoever receives it.
    QTextDocument* document = nullptr;
    QString json;
};

// The settings of the editor's own document that a replacement must keep.
struct DocumentSettings {
    QFont font;
    QTextOption option;
    qreal margin = 4;
    qreal indentWidth = 40;
};

Prepared prepare(const QString& deltaJson, const DocumentSettings& settings, QThread* uiThread);

// Deletes a document (one without a parent) on a worker thread: freeing the lines and layouts of
// a long note would hold the UI thread for tens of milliseconds.
void disposeAway(QTextDocument* document);

// Pieces between runs of white space (line and paragraph ends included), counted without
// building them.
int wordsIn(const QString& text);
} // namespace NoteBody
