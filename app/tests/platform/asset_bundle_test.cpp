/*
 * Holds mapping a bundled text to the same answers as reading it, and checks that mapped text
 * outlives the bundle it came from. Each test writes real files into a temporary folder and opens
 * a bundle on it.
 */
#include "platform/asset_bundle.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace morvane {
namespace {

// The accented letters take two bytes each, so a length counted in characters would cut the text
// short.
const QByteArray kText = "{\"Rent\": \"Loyer \xc3\xa9t\xc3\xa9\"}\n";

void writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  // A failed ASSERT leaves this helper only, and the calling test goes on.
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path;
  f.write(bytes);
}

// A mapped file gives what reading it gives: the same text, or the same status and message.
TEST(AssetBundle_MapText, AnswersAsReadingDoes) {
  QTemporaryDir dir;
  writeFile(dir.filePath(QStringLiteral("text.json")), kText);
  writeFile(dir.filePath(QStringLiteral("empty.json")), {});
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.json")));
  const AssetBundle bundle(dir.path());
  using Status = AssetText::Status;
  // An empty file is a success with empty text, while a path that climbs out of the folder is an
  // error rather than notFound.
  const struct {
    const char* path;
    Status status;
    QByteArray text;
  } cases[] = {
      {"text.json", Status::ok, kText},    {"empty.json", Status::ok, {}},
      {"folder.json", Status::error, {}},  {"missing.json", Status::notFound, {}},
      {"../text.json", Status::error, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const QString path = QString::fromLatin1(c.path);
    const AssetText read = bundle.readText(path);
    const MappedAssetText mapped = bundle.mapText(path);
    EXPECT_EQ(read.status, c.status);
    EXPECT_EQ(mapped.status, c.status);
    EXPECT_EQ(mapped.message, read.message);
    EXPECT_EQ(mapped.text, c.text.toStdString());
    EXPECT_EQ(read.text, c.text.toStdString());
    if (c.status != Status::ok) {
      EXPECT_FALSE(mapped.message.isEmpty());
      EXPECT_EQ(mapped.keeper, nullptr);
    }
  }
}

TEST(AssetBundle_MapText, TheTextLivesAsLongAsItsKeeper) {
  QTemporaryDir dir;
  writeFile(dir.filePath(QStringLiteral("text.json")), kText);
  std::shared_ptr<const void> keeper;
  std::string_view text;
  {
    const AssetBundle bundle(dir.path());
    MappedAssetText mapped = bundle.mapText(QStringLiteral("text.json"));
    // The block's end destroys the bundle and the mapped answer, so from then on the keeper alone
    // holds the bytes that the view points into.
    keeper = std::move(mapped.keeper);
    text = mapped.text;
  }
  EXPECT_EQ(text, kText.toStdString());
}

}  // namespace
}  // namespace morvane
