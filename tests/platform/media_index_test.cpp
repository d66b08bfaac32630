// The game's named datafile indices against the manifest that fixes the datafile's order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Media.h"
#include "platform/MediaIndex.h"

TEST(MediaIndex, EveryNamedIndexHoldsTheManifestsObjectOfThatNameAndKind) {
    std::vector<MediaEntry> manifest;
    std::string error;
    ASSERT_TRUE(media_read_manifest(GRUBBO_MANIFEST, manifest, error)) << error;
    for (const media::FixedObject& o : media::fixed_objects) {
        SCOPED_TRACE(o.name);
        ASSERT_LT(size_t(o.index), manifest.size());
        const MediaEntry& e = manifest[size_t(o.index)];
        EXPECT_EQ(e.name, o.name);
        EXPECT_EQ(e.sample, o.type == DAT_SAMPLE);
        EXPECT_TRUE(o.type == DAT_SAMPLE || o.type == DAT_BITMAP);
    }
}

TEST(MediaIndex, TheTableCoversEveryFixedIndexOnceInOrder) {
    // A constant added to the enum but not to the table would never be checked at load.
    int expected = media::APPLE;
    for (const media::FixedObject& o : media::fixed_objects)
        EXPECT_EQ(o.index, expected++) << o.name;
    EXPECT_EQ(expected, media::SND_LOSE + 1);
}
