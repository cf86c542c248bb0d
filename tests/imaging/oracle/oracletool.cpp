// The imaging engine on the command line, for the oracle test that checks our files with other
// programs' readers and writers:
//   oracletool read <file> <out.rgba>            load (auto-orient on), write "width height\n" + RGBA bytes
//   oracletool save <file> <out> <type> [k=v...] load, apply the options in order, save as type
// Options: orient=0|1, quality=N (JPEG luminance and chrominance), backcolor=0xBBGGRR, gift=0xBBGGRR
// (SaveGIFTransparent with that colour), crop=x,y,w,h, resize=w,h, rotate=deg, tifc=N, page=N.
#include "imaging/magickengine.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

using qv::imaging::ImagingError;
using qv::imaging::InitSetting;
using qv::imaging::LoadOptions;
using qv::imaging::MagickEngine;
using qv::imaging::SaveOptions;
using qv::imaging::setField;

namespace {

std::vector<int> numbers(const std::string& text) {
    std::vector<int> out;
    std::stringstream s(text);
    std::string item;
    while (std::getline(s, item, ','))
        out.push_back(int(std::strtol(item.c_str(), nullptr, 0)));
    return out;
}

int run(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    MagickEngine e;
    e.setInitSetting(InitSetting::AutoOrient, true);
    if (mode == "read" && argc == 4) {
        e.load(argv[2]);
        const auto img = e.exportRgba8();
        std::ofstream out(argv[3], std::ios::binary);
        out << img.width << ' ' << img.height << '\n';
        out.write(reinterpret_cast<const char*>(img.pixels.data()), std::streamsize(img.pixels.size()));
        return out ? 0 : 1;
    }
    if (mode != "save" || argc < 5) {
        std::cerr
            << "usage: oracletool read <file> <out.rgba> | save <file> <out> <type> [option=value...]\n";
        return 2;
    }
    std::vector<std::pair<std::string, std::string>> options;
    for (int i = 5; i < argc; ++i) {
        const std::string a = argv[i];
        const auto eq = a.find('=');
        options.emplace_back(a.substr(0, eq), eq == std::string::npos ? "" : a.substr(eq + 1));
    }
    for (const auto& [k, v] : options) {
        if (k == "orient") e.setInitSetting(InitSetting::AutoOrient, v != "0");
        if (k == "page") setField<&LoadOptions::page>(e, std::atoi(v.c_str()));
    }
    e.load(argv[2]);
    for (const auto& [k, v] : options) {
        const auto n = numbers(v);
        if (k == "quality") {
            setField<&SaveOptions::jpgLumFactor>(e, n.at(0));
            setField<&SaveOptions::jpgChromFactor>(e, n.at(0));
        } else if (k == "backcolor") {
            e.setBackColor(n.at(0));
        } else if (k == "gift") {
            setField<&SaveOptions::gifTransparent>(e, true);
            setField<&SaveOptions::gifTColor>(e, n.at(0));
        } else if (k == "crop") {
            e.crop(n.at(0), n.at(1), n.at(2), n.at(3));
        } else if (k == "resize") {
            e.resize(n.at(0), n.at(1));
        } else if (k == "rotate") {
            e.rotate(n.at(0));
        } else if (k == "tifc") {
            setField<&SaveOptions::tifCompression>(e, n.at(0));
        }
    }
    setField<&SaveOptions::fileType>(e, std::atoi(argv[4]));
    setField<&SaveOptions::fileName>(e, argv[3]);
    e.saveFile();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const ImagingError& err) {
        std::cerr << "error " << err.vbNumber() << ": " << err.reason() << '\n';
        return 1;
    } catch (const std::exception& err) {
        std::cerr << "error: " << err.what() << '\n';
        return 1;
    }
}
