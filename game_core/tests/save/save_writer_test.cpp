/*
 * Holds the text of SaveCodec::encode and encodeInto to that of encodeTree, the reference, and
 * checks that encode refuses a non-finite real with the same error.
 */
#include "save/save_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "../expect_error.h"
#include "errors.h"
#include "save/save_codec.h"
#include "varied_saves.h"

namespace morvane {
namespace {

using testing_support::errorOf;

// The direct writer gives the very text of the tree writer, for every shape of save.
TEST(SaveWriter, WritesTheTextOfTheTreeWriterForEverySave) {
  const std::vector<SaveGame> saves = fixtures::variedSaves();
  // Without this floor, an empty or shrunken fixture list would let the loop pass with little or
  // nothing compared.
  ASSERT_GT(saves.size(), 150u);
  for (std::size_t i = 0; i < saves.size(); ++i) {
    SCOPED_TRACE("save " + std::to_string(i));
    const std::string text = SaveCodec::encode(saves[i]);
    ASSERT_EQ(text, SaveCodec::encodeTree(saves[i]));
  }
}

TEST(SaveWriter, EncodeIntoReusesTheBufferAndGivesTheSameText) {
  const std::vector<SaveGame> saves = fixtures::oddSaves();
  // Starts non-empty, and each later pass begins with the previous save's text, so an encodeInto
  // that appended instead of replacing would fail.
  std::string buffer = "left over from before";
  for (const SaveGame& save : saves) {
    SaveCodec::encodeInto(save, buffer);
    EXPECT_EQ(buffer, SaveCodec::encode(save));
  }
}

TEST(SaveWriter, RefusesARealThatIsNotFiniteAsTheTreeWriterDoes) {
  for (const double bad :
       {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
        std::numeric_limits<double>::quiet_NaN()}) {
    // Built anew in each pass, so a save holds just one bad value.
    SaveGame save{samples::sampleState(), {}, std::nullopt};
    save.state.world.funds["index50"].history.push_back(bad);
    EXPECT_EQ(errorOf<ArgumentError>([&] { SaveCodec::encode(save); }),
              errorOf<ArgumentError>([&] { SaveCodec::encodeTree(save); }));
    // The comparison above would also hold if neither writer threw, so the message itself is
    // pinned here.
    EXPECT_EQ(errorOf<ArgumentError>([&] { SaveCodec::encode(save); }),
              "Cannot write a non-finite number to JSON");
  }
}

}  // namespace
}  // namespace morvane
