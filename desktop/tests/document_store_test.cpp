/*
 * Damages a small in-memory store stream by stream to show that lookups answer with nothing, not
 * with wrong bytes.
 */
#include <gtest/gtest.h>

#include "fixture_store.h"
#include "store/document_store.h"

namespace tavrin::desktop {
namespace {

TEST(DocumentStoreTest, MissingKeysAndDamagedStreamsGiveNothing) {
  testing::FixtureStore fixture({{"/index.html", "<p>shell</p>"}, {"/a.txt", "some text"}, {"/b.txt", "more"}});
  EXPECT_FALSE(fixture.store().lookup("/missing.txt"));
  EXPECT_FALSE(fixture.store().contains("/missing.txt"));
  EXPECT_FALSE(fixture.store().contains("index.html"));  // keys are exact
  // The fixture holds no script, so the list is empty.
  EXPECT_TRUE(fixture.store().hashesFor("/index.html").empty());

  fixture.setStream(0, {0x1B, 0xFF, 0x00, 0x00});                            // not a Brotli stream
  // Both this stream and the next decode properly, to 23 and 2 bytes, so only the size check can
  // refuse them.
  fixture.setStream(1, testing::brotliCompress("some text and then some"));  // longer than its stated size
  fixture.setStream(2, testing::brotliCompress("mo"));                       // shorter
  EXPECT_FALSE(fixture.store().lookup("/index.html"));
  EXPECT_FALSE(fixture.store().lookup("/a.txt"));
  EXPECT_FALSE(fixture.store().lookup("/b.txt"));
}

}  // namespace
}  // namespace tavrin::desktop
