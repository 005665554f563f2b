#pragma once

#include <array>
#include <string>

#include "driver/switch_registry.hpp"

namespace corvane {

// The program variables that the switches set, with their initial values.
struct SwitchVariables {
    int qmax = 80;
    int rayqmax = 10;
    double maxacc = 0.1;
    double minacc = 0.1;
    double initstep = 0.1;
    bool pray = true;
    bool nray = true;
    std::string mathematica;
    std::string text;
    std::string ps;
    std::string zoom;
    double ar = 1.41421;
    std::string tda;
    std::string ica;
    double icaeps = 1.0;
    int icasteps = 80;
    bool icanosave = false;
};

inline constexpr std::size_t switchCount = 20;

// The 20 switches bound to the given variables, then the end marker. Each
// default text is the variable's value at the moment the table is built.
std::array<Switch, switchCount + 1> makeSwitchTable(SwitchVariables& variables);

}  // namespace corvane
