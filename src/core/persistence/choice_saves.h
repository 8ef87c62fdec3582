#pragma once

#include "core/providers/registry.h"
#include "core/utils/whole_file.h"

#include <QObject>
#include <QString>
#include <qcorotask.h>

// The saves of what the user chose for the whole application (palette, language), which take
// effect at once: one that fails leaves the choice in use only until the application ends, so
// the user is told, with why ("The disk is full."), instead of finding it gone at the next start.
class ChoiceSaves final : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Lets `saving` run to its end without waiting; notSaved() tells of its failure.
    void follow(QCoro::Task<WholeFile::Result> saving, const QString& context);

Q_SIGNALS:
    // In the interface language: the choice was not saved, and why.
    void notSaved(const QString& message);

private:
    QCoro::Task<> await(QCoro::Task<WholeFile::Result> saving);
};

extern const Provider<ChoiceSaves> choiceSavesProvider;
