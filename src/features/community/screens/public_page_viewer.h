#pragma once

#include "features/community/screens/public_content_viewer.h"

// A public page, read-only, on the screen's background.
class PublicPageViewer final : public _PublicContentViewer {
    Q_OBJECT

public:
    PublicPageViewer(Registry& registry, QString token, QWidget* parent = nullptr)
        : _PublicContentViewer(registry, std::move(token), true, parent) {
        setObjectName(QStringLiteral("PublicPageViewer"));
    }
};
