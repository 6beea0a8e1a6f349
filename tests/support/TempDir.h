/*
 * Gives each test a fresh, randomly named folder under the system temp directory, created in SetUp
 * and removed with all its contents in TearDown; path, write and read work on files inside it.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>

namespace tesmadil::test {

// A fresh folder for one test, removed afterwards.
class TempDirTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::random_device random;
        for (int attempt = 0; attempt < 100 && dir_.empty(); ++attempt) {
            const auto candidate = std::filesystem::temp_directory_path() /
                                   ("tesmadil-" + std::to_string(random()));
            // create_directory returns false when the name already exists, so a clash draws
            // another number; after 100 clashes the assertion fails the test.
            if (std::filesystem::create_directory(candidate)) dir_ = candidate;
        }
        ASSERT_FALSE(dir_.empty());
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::filesystem::path path(std::string_view name) const { return dir_ / name; }

    std::filesystem::path write(std::string_view name, std::string_view bytes) const {
        // The stream is a temporary, closed at the end of this line, so the bytes are written
        // before the path is returned.
        std::ofstream(path(name), std::ios::binary).write(bytes.data(), bytes.size());
        return path(name);
    }

    static std::string read(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    std::filesystem::path dir_;
};

}  // namespace tesmadil::test
