// A chart through the real tools, as a person meets it: parsed by xmllint, rendered by
// rsvg-convert, and its pixels read back through pngtopnm.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>

#include "subprocess.h"

inline std::string find_program(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        const std::string candidate = dir + "/" + name;
        if (!dir.empty() && ::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return "";
}

struct Pixels {
    int width = 0;
    int height = 0;
    std::string rgb;  // three bytes a pixel, row by row

    // The pixels of the box within `tolerance` of the colour in every channel.
    int matching(int x0, int y0, int x1, int y1, int r, int g, int b, int tolerance = 40) const {
        int n = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                const std::size_t at = 3 * (static_cast<std::size_t>(y) * width + x);
                const int pr = static_cast<unsigned char>(rgb[at]);
                const int pg = static_cast<unsigned char>(rgb[at + 1]);
                const int pb = static_cast<unsigned char>(rgb[at + 2]);
                if (std::abs(pr - r) <= tolerance && std::abs(pg - g) <= tolerance &&
                    std::abs(pb - b) <= tolerance) {
                    ++n;
                }
            }
        }
        return n;
    }
    int not_white(int x0, int y0, int x1, int y1) const {
        return (x1 - x0) * (y1 - y0) - matching(x0, y0, x1, y1, 255, 255, 255, 8);
    }
};

// A binary PPM ("P6", maxval 255) as pngtopnm writes it.
inline Pixels read_ppm(const std::string& ppm) {
    Pixels p;
    std::istringstream in(ppm);
    std::string magic;
    int maxval = 0;
    in >> magic >> p.width >> p.height >> maxval;
    in.get();
    if (magic != "P6" || maxval != 255) return {};
    p.rgb = ppm.substr(static_cast<std::size_t>(in.tellg()));
    if (p.rgb.size() != 3 * static_cast<std::size_t>(p.width) * p.height) return {};
    return p;
}

// The chart through the real tools. Without them the tests are skipped and say so, except
// under CI, whose set-up installs them.
class RenderedChart : public testing::Test {
  protected:
    void SetUp() override {
        for (auto [name, package, path] : {std::tuple{"xmllint", "libxml2-utils", &xmllint_},
                                           std::tuple{"rsvg-convert", "librsvg2-bin", &rsvg_},
                                           std::tuple{"pngtopnm", "netpbm", &pngtopnm_}}) {
            *path = find_program(name);
            if (!path->empty()) continue;
            const std::string why = std::string(name) + " is not installed (Debian package " +
                                    package + "; scripts/setup.sh installs it)";
            if (std::getenv("CI") != nullptr) FAIL() << why;
            GTEST_SKIP() << why;
        }
        dir_ = std::filesystem::temp_directory_path() /
               ("tilemind-chart-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        if (!dir_.empty()) std::filesystem::remove_all(dir_);
    }

    // Checks that the XML parser takes the document, renders it and returns its pixels.
    Pixels parse_and_render(const std::string& svg) {
        const std::string svg_path = dir_ / "chart.svg";
        const std::string png_path = dir_ / "chart.png";
        std::ofstream(svg_path) << svg;
        const RunResult parsed = run_process(xmllint_, {.args = {"--noout", svg_path}});
        EXPECT_EQ(parsed.exit_code, 0) << parsed.err;
        EXPECT_EQ(parsed.err, "");
        const RunResult rendered = run_process(rsvg_, {.args = {"-o", png_path, svg_path}});
        EXPECT_EQ(rendered.exit_code, 0) << rendered.err;
        const RunResult decoded = run_process(pngtopnm_, {.args = {png_path}});
        EXPECT_EQ(decoded.exit_code, 0) << decoded.err;
        return read_ppm(decoded.out);
    }

    std::string xmllint_;
    std::string rsvg_;
    std::string pngtopnm_;
    std::filesystem::path dir_;
};
