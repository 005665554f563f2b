#pragma once

// The command line of corvane-dimension.

#include <optional>
#include <ostream>
#include <string>

#include "slice/fraction.hpp"

namespace corvane::dimension {

struct MapWindow {
    double left = 0.0, bottom = 0.0, right = 0.0, top = 0.0;
};

struct DimensionOptions {
    std::optional<double> muRe, muIm;  // -mu RE,IM
    std::optional<Fraction> cusp;      // -cusp P/Q
    std::string dataFile;              // -data FILE
    int digits = 0;                    // -digits N (0: the method's default)
    std::string method = "auto";       // -method auto|collocation|mcmullen
    int threads = 0;                   // -threads N
    bool map = false;                  // -map
    bool prove = false;                // -prove
    std::optional<MapWindow> window;   // -window L,B,R,T
    int gridX = 0, gridY = 0;          // -grid NX,NY
    std::string textFile, psFile, svgFile;
    bool help = false;
    bool version = false;
};

inline constexpr int largestCuspDenominator = 50;
inline constexpr int fewestDigits = 2;
inline constexpr int mostDigits = 14;
inline constexpr int defaultProofDigits = 3;
inline constexpr int mostProofDigits = 13;

// False, after one "corvane-dimension: ..." line on err, when the command
// line is not usable.
bool parseDimensionOptions(int argc, const char* const* argv, DimensionOptions& options,
                           std::ostream& err);

void printDimensionUsage(std::ostream& out);

}  // namespace corvane::dimension
