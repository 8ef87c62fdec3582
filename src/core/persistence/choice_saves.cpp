/*
 * Awaits a save and turns its failure into a translated notSaved() message; a success passes
 * silently.
 */
#include "core/persistence/choice_saves.h"

#include "core/utils/spawn.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"

#include <QPointer>

void ChoiceSaves::follow(QCoro::Task<WholeFile::Result> saving, const QString& context) {
    spawn(await(std::move(saving)), context);
}

QCoro::Task<> ChoiceSaves::await(QCoro::Task<WholeFile::Result> saving) {
    // This object may be deleted while the save is awaited, so the guard is checked before the
    // resumed coroutine emits from it.
    QPointer<ChoiceSaves> self(this);
    const WholeFile::Result saved = co_await std::move(saving);
    if (!self || saved.ok)
        co_return;
    Q_EMIT notSaved(t().choiceNotSaved(saved.diskFull ? t().syncReasonStoreFull() : t().syncReasonStore()));
}

const Provider<ChoiceSaves> choiceSavesProvider(QStringLiteral("choiceSavesProvider"),
                                                [](Registry&) { return new ChoiceSaves; });
