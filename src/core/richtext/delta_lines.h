#pragma once

#include "core/richtext/delta.h"

#include <QJsonObject>
#include <QList>

// One line of a document: its runs (text without "\n", or embeds) and the attributes of the
// "\n" that ends it (the line's block formatting).
struct DeltaLine {
    QList<DeltaOp> runs;
    QJsonObject attributes;

    bool isEmpty() const { return runs.isEmpty(); }
};

// The document cut into lines; text after the last "\n" makes a final line without attributes.
QList<DeltaLine> deltaLines(const Delta& delta);

// What a line is, by its block attributes, in the order the writers test them: a list item
// wins over a code line, a code line over a heading, a heading over a quote.
enum class LineKind { Paragraph, Header, Quote, Code, List };
LineKind lineKind(const QJsonObject& attributes);
