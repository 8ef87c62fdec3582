#pragma once

#include <QString>

// Plain preview text of stored HTML: tags removed, the few common entities decoded, trimmed.
// Entities are decoded in one pass, so "&amp;lt;" becomes the text "&lt;", never a "<".
QString stripHtml(const QString& html);
