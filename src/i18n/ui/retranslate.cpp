/*
 * Keeps widget texts in step with the language: a filter owned by each bound widget reruns its
 * callback on a language change, and the helpers ask the TranslationProvider anew at each call.
 */
#include "i18n/ui/retranslate.h"

#include "i18n/translation_provider.h"

#include <QEvent>
#include <QWidget>

namespace {
class RetranslateFilter final : public QObject {
public:
    RetranslateFilter(QWidget* widget, std::function<void()> retranslate)
        : QObject(widget)
        , _retranslate(std::move(retranslate)) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == parent() && event->type() == QEvent::LanguageChange)
            _retranslate();
        // Never consumed, so the widget still handles the event itself.
        return false;
    }

private:
    std::function<void()> _retranslate;
};
} // namespace

const Translations& contextTexts() {
    return TranslationProvider::of().texts();
}

void bindRetranslate(QWidget* widget, std::function<void()> retranslate) {
    // Must run before the move below, which can leave `retranslate` empty.
    retranslate();
    widget->installEventFilter(new RetranslateFilter(widget, std::move(retranslate)));
}

QString directedText(const QString& text) {
    constexpr QChar rightToLeftMark(0x200F);
    // The mark is not added twice; an empty right-to-left text becomes the mark alone.
    if (!isRightToLeft(TranslationProvider::of().locale()) || text.startsWith(rightToLeftMark))
        return text;
    return rightToLeftMark + text;
}
