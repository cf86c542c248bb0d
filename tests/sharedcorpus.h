// Tests that read the shared corpus and photos beside the checkout (QV_SHARED_DIR) skip without them.
#pragma once

#include <filesystem>
#include <gtest/gtest.h>

// At the start of a test body: skips the test with one line naming the missing folder when
// QV_SHARED_DIR/sub is not there (a clone of this repository alone has no shared folder).
#define QV_REQUIRE_SHARED(sub)                                                                               \
    do {                                                                                                     \
        const std::filesystem::path qvSharedFolder = std::filesystem::path(QV_SHARED_DIR) / (sub);           \
        if (!std::filesystem::is_directory(qvSharedFolder))                                                  \
            GTEST_SKIP() << "shared folder missing: " << qvSharedFolder.lexically_normal().string();         \
    } while (false)
