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
