// A sign-in empties the store only after the gate the sync engine sets has opened, so nothing
// of a cycle still running for the previous session lands in the emptied store.
#include "support/auth_fixture.h"
#include "support/test_main.h"

#include <qcorosignal.h>

namespace {
// A gate the test opens by emitting `opened`.
class Gate final : public QObject {
    Q_OBJECT

public:
    int entered = 0;

Q_SIGNALS:
    void opened();
};

QCoro::Task<> waitAt(Gate* gate) {
    ++gate->entered;
    co_await qCoro(gate, &Gate::opened);
}
} // namespace

class SignInStoreGateTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theStoreIsEmptiedOnlyOnceTheGateOpens() {
        AuthFixture f;
        Gate gate;
        f.auth->setStoreGate([&gate] { return waitAt(&gate); });
        bool done = false;
        auto login = [](AuthNotifier* auth, bool* finished) -> QCoro::Task<> {
            co_await auth->login(ApiFixture::kUser, ApiFixture::kPassword, false);
            *finished = true;
        };
        login(f.auth.get(), &done);
        QTRY_COMPARE(gate.entered, 1);
        QCOMPARE(f.store->clears, 0);
        QVERIFY(f.state().status != AuthStatus::authenticated);
        Q_EMIT gate.opened();
        QTRY_VERIFY(done);
        QCOMPARE(f.store->clears, 1);
        QVERIFY(f.state().status == AuthStatus::authenticated);
    }
};

TOLVANE_TEST_MAIN(SignInStoreGateTest)
#include "tst_sign_in_store_gate.moc"
