#pragma once

#include "core/providers/registry.h"
#include "core/providers/state_holder.h"

#include <QColor>
#include <QString>
#include <optional>
#include <qcorotask.h>

class ApiManager;
class UserActivityLogger;

struct PublicContentState {
    bool isLoading = true;
    std::optional<QString> error;
    std::optional<QString> title;
    std::optional<QString> html;
    // "#" and six hexadecimal digits.
    std::optional<QString> paperColor;
    std::optional<QString> author;
    std::optional<QString> coverImage;
    std::optional<QString> emoji;

    // The loading flag and the error always come from the call; each content field keeps its
    // value when none is given.
    PublicContentState
    copyWith(std::optional<QString> error, bool isLoading, std::optional<QString> title = std::nullopt,
             std::optional<QString> html = std::nullopt, std::optional<QString> paperColor = std::nullopt,
             std::optional<QString> author = std::nullopt, std::optional<QString> coverImage = std::nullopt,
             std::optional<QString> emoji = std::nullopt) const;

    bool operator==(const PublicContentState&) const = default;
};

// One public note or page, read by its token. Never throws; failures land in the error.
class PublicContentNotifier final : public StateHolder<PublicContentState> {
    Q_OBJECT

public:
    // kind: "note" or "page".
    PublicContentNotifier(ApiManager* api, QString token, QString kind, UserActivityLogger* log = nullptr,
                          QObject* parent = nullptr);

    QCoro::Task<> load();

    const QString& token() const { return _token; }
    const QString& kind() const { return _kind; }

private:
    ApiManager* _api;
    UserActivityLogger* _log;
    QString _token;
    QString _kind;
};

extern const ProviderFamily<PublicContentNotifier, QString> publicNoteProvider;
extern const ProviderFamily<PublicContentNotifier, QString> publicPageProvider;

namespace PublicContentRules {
// "rgba(r, g, b, a)" with the alpha as a fraction written with two decimals.
QString _cssColor(const QColor& color);
// A paper colour: "#" + hexadecimal digits read as 0xFF…, else white.
QColor _parseColor(const QString& text);
// The viewers' style sheet for the HTML, in the given text and link colours.
QString styleSheet(const QColor& text, const QColor& link = QColor(0x60, 0xA5, 0xFA));
} // namespace PublicContentRules
