#pragma once

#include "features/community/screens/public_content_viewer.h"

// A public page, read-only, on the screen's background.
class PublicPageViewer final : public PublicContentViewer {
    Q_OBJECT

public:
    PublicPageViewer(Registry& registry, QString token, QWidget* parent = nullptr)
        : PublicContentViewer(registry, std::move(token), true, parent) {
        setObjectName(QStringLiteral("PublicPageViewer"));
    }
};
