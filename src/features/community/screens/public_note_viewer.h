#pragma once

#include "features/community/screens/public_content_viewer.h"

// A public note, read-only, on a card in the note's paper colour.
class PublicNoteViewer final : public PublicContentViewer {
    Q_OBJECT

public:
    PublicNoteViewer(Registry& registry, QString token, QWidget* parent = nullptr)
        : PublicContentViewer(registry, std::move(token), false, parent) {
        setObjectName(QStringLiteral("PublicNoteViewer"));
    }
};
