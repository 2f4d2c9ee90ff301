#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>
#include <QThread>

#include <atomic>
#include <memory>
#include <thread>

#include "platform/MessageMap.h"
#include "platform/Messaging.h"
#include "support/WaitUntil.h"

namespace {

constexpr unsigned kPing = 0x8017;    // handled by every test receiver
constexpr unsigned kRecord = 0x8012;  // handler records the payload
constexpr unsigned kTake = 0x8018;    // handler keeps the payload
constexpr unsigned kUnknown = 0x8070;
constexpr unsigned kBase = 0x8020;
constexpr unsigned kLend = 0x805A;

// A payload whose life the test can watch: the message holds the only strong reference.
using Token = std::shared_ptr<int>;

class CReceiver : public QObject {
public:
  LRESULT OnPing(WPARAM wParam, LPARAM lParam) {
    ++m_nPings;
    m_lastW = wParam;
    m_lastL = lParam;
    m_handlerThread = QThread::currentThread();
    return static_cast<LRESULT>(wParam) + lParam;
  }
  LRESULT OnRecord(PROGRAMMESSAGE& msg) {
    Token* token = msg.Payload<Token>();
    m_nSeenValue = token ? **token : -1;
    m_bWrongTypeIsNull = msg.Payload<double>() == nullptr;
    return 1;
  }
  LRESULT OnTake(PROGRAMMESSAGE& msg) {
    if (auto token = msg.TakePayload<Token>()) m_kept = *token;
    return 1;
  }
  LRESULT OnLend(PROGRAMMESSAGE& msg) {
    if (int** target = msg.Payload<int*>()) **target = 4711;
    m_handlerThread = QThread::currentThread();
    return 7;
  }

  int m_nPings = 0;
  WPARAM m_lastW = 0;
  LPARAM m_lastL = 0;
  int m_nSeenValue = 0;
  bool m_bWrongTypeIsNull = false;
  Token m_kept;
  QThread* m_handlerThread = nullptr;

  CMessageMap m_messageMap{this,
                           {
                               {kPing, &CReceiver::OnPing},
                               {kRecord, &CReceiver::OnRecord},
                               {kTake, &CReceiver::OnTake},
                               {kLend, &CReceiver::OnLend},
                           }};
};

TEST(Messaging, PostedMessageReachesItsHandlerWithBothParameters) {
  CReceiver receiver;
  EXPECT_TRUE(PostMessage(&receiver, kPing, 3, -1));
  EXPECT_EQ(receiver.m_nPings, 0) << "a post returns before delivery";
  QCoreApplication::sendPostedEvents(&receiver);
  EXPECT_EQ(receiver.m_nPings, 1);
  EXPECT_EQ(receiver.m_lastW, 3u);
  EXPECT_EQ(receiver.m_lastL, -1);
}

// Every path a posted payload can take ends with the payload freed exactly when the message
// is done with it.
TEST(Messaging, PayloadIsFreedOnEveryPath) {
  struct Case {
    const char* name;
    unsigned message;
  };
  for (const Case& c : {Case{"handled", kRecord}, Case{"no handler", kUnknown}}) {
    CReceiver receiver;
    std::weak_ptr<int> watch;
    {
      auto token = std::make_shared<int>(42);
      watch = token;
      PostMessage(&receiver, c.message, 0, 0, MakeMessagePayload(std::move(token)));
    }
    EXPECT_FALSE(watch.expired()) << c.name << ": freed before delivery";
    QCoreApplication::sendPostedEvents(&receiver);
    EXPECT_TRUE(watch.expired()) << c.name;
  }
}

TEST(Messaging, PayloadIsFreedWhenTheReceiverIsDestroyedFirst) {
  auto receiver = std::make_unique<CReceiver>();
  std::weak_ptr<int> watch;
  {
    auto token = std::make_shared<int>(1);
    watch = token;
    PostMessage(receiver.get(), kRecord, 0, 0, MakeMessagePayload(std::move(token)));
  }
  receiver.reset();
  EXPECT_TRUE(watch.expired());
  QCoreApplication::processEvents();  // nothing left to deliver
}

TEST(Messaging, PostWithoutReceiverFreesThePayload) {
  auto token = std::make_shared<int>(1);
  std::weak_ptr<int> watch = token;
  EXPECT_FALSE(PostMessage(nullptr, kRecord, 0, 0, MakeMessagePayload(std::move(token))));
  EXPECT_TRUE(watch.expired());
}

TEST(Messaging, HandlerSeesThePayloadAndCanKeepIt) {
  CReceiver receiver;
  PostMessage(&receiver, kRecord, 0, 0, MakeMessagePayload(std::make_shared<int>(99)));
  QCoreApplication::sendPostedEvents(&receiver);
  EXPECT_EQ(receiver.m_nSeenValue, 99);
  EXPECT_TRUE(receiver.m_bWrongTypeIsNull);

  auto token = std::make_shared<int>(5);
  std::weak_ptr<int> watch = token;
  PostMessage(&receiver, kTake, 0, 0, MakeMessagePayload(std::move(token)));
  QCoreApplication::sendPostedEvents(&receiver);
  ASSERT_FALSE(watch.expired()) << "taken payload outlives the message";
  EXPECT_EQ(*receiver.m_kept, 5);
}

TEST(Messaging, SendOnTheReceiversThreadIsADirectCall) {
  CReceiver receiver;
  EXPECT_EQ(SendMessage(&receiver, kPing, 40, 2), 42);
  EXPECT_EQ(receiver.m_nPings, 1) << "handled before the send returned, without an event loop";
  EXPECT_EQ(SendMessage(&receiver, kUnknown, 1, 1), 0);
  EXPECT_EQ(SendMessage(nullptr, kPing, 1, 1), 0);
}

// Runs the receiver's thread's event loop until `done` is set.
void PumpUntil(const std::atomic<bool>& done) {
  EXPECT_TRUE(testsupport::WaitUntil([&done] { return done.load(); }));
}

TEST(Messaging, SendFromAWorkerBlocksUntilTheReceiversThreadHandledIt) {
  CReceiver receiver;
  int lent = 0;
  std::atomic<bool> done{false};
  LRESULT result = 0;
  int seenAfterReturn = 0;
  std::thread worker([&] {
    int* target = &lent;
    result = SendMessage(&receiver, kLend, 0, 0, MakeMessagePayload(target));
    seenAfterReturn = lent;  // written by the handler before the send returned
    done = true;
  });
  PumpUntil(done);
  worker.join();
  // The handler ran on this thread, and the worker's send returned only after it: the worker
  // read what the handler wrote, and the handler's result.
  EXPECT_EQ(receiver.m_handlerThread, QThread::currentThread());
  EXPECT_EQ(seenAfterReturn, 4711);
  EXPECT_EQ(result, 7);
}

TEST(Messaging, APostedMessagesHandlerComesAfterWhatThePosterWroteBeforeIt) {
  // The handler overwrites what the worker wrote just before posting; nothing but the post
  // orders the two (the worker is joined only afterwards), which a ThreadSanitizer build checks.
  CReceiver receiver;
  int lent = 0;
  std::thread worker([&receiver, &lent] {
    lent = 42;
    int* target = &lent;
    PostMessage(&receiver, kLend, 0, 0, MakeMessagePayload(target));
  });
  EXPECT_TRUE(testsupport::WaitUntil([&receiver] { return receiver.m_handlerThread != nullptr; }));
  worker.join();
  EXPECT_EQ(lent, 4711);
}

TEST(Messaging, SendFromAWorkerReturnsWhenItsMessageIsDroppedUndelivered) {
  // Pending messages of a receiver are dropped when it is destroyed; dropping them by hand
  // takes the same path and keeps the receiver alive while the worker may still post.
  CReceiver receiver;
  std::atomic<bool> done{false};
  LRESULT result = -1;
  auto token = std::make_shared<int>(3);
  std::weak_ptr<int> watch = token;
  std::thread worker([&, token = std::move(token)]() mutable {
    result = SendMessage(&receiver, kPing, 1, 1, MakeMessagePayload(std::move(token)));
    done = true;
  });
  EXPECT_TRUE(testsupport::WaitUntilWithoutEvents([&] {
    QCoreApplication::removePostedEvents(&receiver);
    return done.load();
  }));
  worker.join();
  EXPECT_EQ(result, 0);
  EXPECT_EQ(receiver.m_nPings, 0);
  EXPECT_TRUE(watch.expired());
}

// Dispatch tables of a class and of the class derived from it.
class CBaseReceiver : public QObject {
public:
  LRESULT OnPing(WPARAM, LPARAM) { return 1; }
  LRESULT OnBase(WPARAM, LPARAM) { return 2; }
  CMessageMap m_baseMap{this, {{kPing, &CBaseReceiver::OnPing}, {kBase, &CBaseReceiver::OnBase}}};
};

class CDerivedReceiver : public CBaseReceiver {
public:
  LRESULT OnPingDerived(WPARAM, LPARAM) { return 10; }
  LRESULT OnPingSecond(WPARAM, LPARAM) { return 20; }
  CMessageMap m_derivedMap{this,
                           {
                               {kPing, &CDerivedReceiver::OnPingDerived},
                               {kPing, &CDerivedReceiver::OnPingSecond},
                               {kRecord, &CBaseReceiver::OnBase},
                           }};
};

TEST(MessageMap, DerivedTableComesFirstAndFallsBackToTheBase) {
  CDerivedReceiver receiver;
  struct Case {
    unsigned message;
    LRESULT expected;
  };
  for (const Case& c : {Case{kPing, 10},     // derived entry, the first of two
                        Case{kBase, 2},      // only the base maps it
                        Case{kRecord, 2},    // derived table naming a base member
                        Case{kUnknown, 0}}) {  // nobody maps it
    EXPECT_EQ(SendMessage(&receiver, c.message), c.expected) << std::hex << c.message;
  }
  EXPECT_TRUE(receiver.m_derivedMap.Handles(kRecord));
  EXPECT_FALSE(receiver.m_derivedMap.Handles(kBase));
}

// The main window's relay: the message goes on with its parameters and its payload object.
class CRelay : public QObject {
public:
  explicit CRelay(QObject* target) : m_pTarget(target) {}
  LRESULT OnRelayPosted(PROGRAMMESSAGE& msg) {
    PostMessage(m_pTarget, std::move(msg));
    return 0;
  }
  LRESULT OnRelaySent(PROGRAMMESSAGE& msg) { return SendMessage(m_pTarget, std::move(msg)); }
  QObject* m_pTarget;
  CMessageMap m_messageMap{this,
                           {{kRecord, &CRelay::OnRelayPosted}, {kPing, &CRelay::OnRelaySent}}};
};

TEST(MessageMap, RelayPassesParametersAndPayloadOnUnchanged) {
  CReceiver target;
  CRelay relay(&target);
  auto token = std::make_shared<int>(17);
  std::weak_ptr<int> watch = token;
  PostMessage(&relay, kRecord, 5, 6, MakeMessagePayload(std::move(token)));
  QCoreApplication::sendPostedEvents(&relay);
  EXPECT_FALSE(watch.expired()) << "payload travels on with the relayed message";
  QCoreApplication::sendPostedEvents(&target);
  EXPECT_EQ(target.m_nSeenValue, 17);
  EXPECT_TRUE(watch.expired());

  // A sent relay returns only after the final receiver's handler has run.
  EXPECT_EQ(SendMessage(&relay, kPing, 8, 9), 17);
  EXPECT_EQ(target.m_lastW, 8u);
  EXPECT_EQ(target.m_lastL, 9);
}

}  // namespace
