// The way from a program's stream to the engine's request on Qt: the device the program writes
// into (ContentStreamDevice), a content provider, and the reply whose device the web engine
// reads (MemoryReply). The engine reads on a thread of its own, and the program may write on
// yet another.
#include "flashhost/engine/memory_reply.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>
#include <memory>
#include <thread>

#include "flashhost/content_stream_device.h"
#include "flashhost/tcontentprovider.h"

namespace {

using flashhost::ContentStreamDevice;
using flashhost::MemoryReply;
using flashhost::TContentProvider;

// A program's stream into a provider; the reply is attached to the provider as the engine's
// request comes, and its device made as the request's job answers.
struct Pipe {
  std::shared_ptr<TContentProvider> provider;
  std::unique_ptr<ContentStreamDevice> program;
  std::shared_ptr<MemoryReply> reply = std::make_shared<MemoryReply>();
  std::unique_ptr<QObject> job = std::make_unique<QObject>();
  QIODevice* engine = nullptr;

  Pipe() {
    auto [created, stream] = TContentProvider::Create();
    provider = std::move(created);
    program = std::make_unique<ContentStreamDevice>(std::move(stream));
  }
  void Request() {
    provider->SetCallback(reply);
    engine = reply->CreateDevice(job.get());
  }
  QByteArray Read() { return engine->read(1 << 20); }
  qint64 ReadInto() {
    char bytes[16];
    return engine->read(bytes, sizeof bytes);
  }
};

TEST(MemoryReplyTest, EndsOnlyWhenTheContentIsCompleteAndRead) {
  struct Case {
    const char* name;
    bool writeBeforeRequest;
  };
  for (const Case& c : {Case{"written before the request", true}, Case{"written after", false}}) {
    SCOPED_TRACE(c.name);
    Pipe pipe;
    if (c.writeBeforeRequest) pipe.program->write("abc");
    pipe.Request();
    if (!c.writeBeforeRequest) pipe.program->write("abc");
    // The length is not known while the program may still write.
    EXPECT_EQ(pipe.engine->size(), 0);
    EXPECT_EQ(pipe.Read(), "abc");
    EXPECT_EQ(pipe.Read(), "");
    EXPECT_FALSE(pipe.engine->atEnd());
    pipe.program->write("de");
    pipe.program->close();
    EXPECT_EQ(pipe.engine->size(), 5);
    EXPECT_FALSE(pipe.engine->atEnd());
    EXPECT_EQ(pipe.Read(), "de");
    EXPECT_TRUE(pipe.engine->atEnd());
    // The web engine takes a sequential device's end from a failed read at its end.
    EXPECT_EQ(pipe.ReadInto(), -1);
  }
}

// The usual case: the program wrote the whole movie before the engine asked for it. The engine
// gets it with its length, and can read it in steps of its own choosing.
TEST(MemoryReplyTest, AContentCompleteBeforeTheRequestComesWithItsSize) {
  Pipe pipe;
  pipe.program->write("abc");
  pipe.program->write("de");
  pipe.program->close();
  pipe.Request();
  EXPECT_FALSE(pipe.engine->isSequential());
  EXPECT_EQ(pipe.engine->size(), 5);
  EXPECT_EQ(pipe.Read(), "abcde");
  EXPECT_TRUE(pipe.engine->atEnd());
}

TEST(MemoryReplyTest, AContentCompletedEmptyEndsAtOnce) {
  Pipe pipe;
  pipe.Request();
  pipe.program.reset();
  EXPECT_TRUE(pipe.engine->atEnd());
  EXPECT_EQ(pipe.ReadInto(), -1);
}

// Nobody waits for the content any more: the engine dropped the request (the page went), or
// the control that answered it is gone. The program learns that nothing was taken, and
// whatever it does with its stream afterwards harms nothing.
TEST(MemoryReplyTest, BytesNobodyWaitsForAreRefused) {
  for (const bool byThePlayer : {false, true}) {
    SCOPED_TRACE(byThePlayer ? "the player dropped it" : "the engine dropped it");
    Pipe pipe;
    pipe.Request();
    EXPECT_EQ(pipe.program->write("abc"), 3);
    if (byThePlayer) {
      pipe.reply->Drop();
      EXPECT_TRUE(pipe.engine->atEnd());
    } else {
      pipe.job.reset();
    }
    EXPECT_EQ(pipe.program->write("de"), -1);
    pipe.program->close();
    EXPECT_FALSE(pipe.program->isOpen());
  }
}

// The engine waits for readyRead to read again: new bytes and the end are announced on the
// device's own thread, once for all that came in one pass of its event loop.
TEST(MemoryReplyTest, AnnouncesNewBytesAndTheEndOnTheDevicesThread) {
  int argc = 1;
  char name[] = "memory_reply_test";
  char* argv[] = {name};
  QCoreApplication app(argc, argv);
  Pipe pipe;
  pipe.Request();
  int announced = 0;
  QObject::connect(pipe.engine, &QIODevice::readyRead, [&] { ++announced; });
  std::thread producer([&] {
    pipe.program->write("ab");
    pipe.program->write("c");
  });
  producer.join();
  EXPECT_EQ(announced, 0);
  QCoreApplication::processEvents();
  EXPECT_EQ(announced, 1);
  EXPECT_EQ(pipe.Read(), "abc");
  pipe.program->close();
  QCoreApplication::processEvents();
  EXPECT_EQ(announced, 2);
  EXPECT_TRUE(pipe.engine->atEnd());
}

TEST(MemoryReplyTest, AProducerThreadAndAReaderThreadMeetInOrder) {
  constexpr int kBlocks = 20000;
  Pipe pipe;
  pipe.Request();
  std::thread producer([&] {
    for (int i = 0; i < kBlocks; ++i) pipe.program->write(QByteArray::number(i) + ',');
    pipe.program->close();
  });
  QByteArray received;
  std::thread reader([&] {
    while (!pipe.engine->atEnd()) {
      received += pipe.Read();
      std::this_thread::yield();
    }
  });
  producer.join();
  reader.join();
  QByteArray expected;
  for (int i = 0; i < kBlocks; ++i) expected += QByteArray::number(i) + ',';
  EXPECT_EQ(received, expected);
}

}  // namespace
