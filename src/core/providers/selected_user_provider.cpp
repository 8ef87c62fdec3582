/*
 * Creates the member filter on its first read, with no member chosen and without reading other
 * holders.
 */
#include "core/providers/selected_user_provider.h"

const Provider<SelectedUserIdHolder> selectedUserIdProvider(QStringLiteral("selectedUserIdProvider"),
                                                            [](Registry&) {
                                                                return new SelectedUserIdHolder(std::nullopt);
                                                            });
