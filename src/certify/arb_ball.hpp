#pragma once

// Owners of Arb's and FLINT's C values (balls, complex balls, floating-point
// numbers, magnitudes, integers): each is initialised on construction and
// cleared on destruction, so that no path out of a proof, early returns
// included, leaks one. They cannot be copied, since two owners would clear
// the same value twice; they convert to the C pointer types, so Arb's
// functions take them as they are.

#include <acb.h>
#include <arb.h>
#include <mag.h>

namespace corvane::certify {

// Owners of Arb's C values, so that every ball is cleared on every path out.
class Acb {
public:
    Acb() { acb_init(value_); }
    ~Acb() { acb_clear(value_); }
    Acb(const Acb&) = delete;
    Acb& operator=(const Acb&) = delete;
    acb_ptr get() { return value_; }
    acb_srcptr get() const { return value_; }
    operator acb_ptr() { return value_; }
    operator acb_srcptr() const { return value_; }
    // So that Arb's acb_realref and acb_imagref macros take an Acb.
    acb_ptr operator->() { return value_; }
    acb_srcptr operator->() const { return value_; }

private:
    acb_t value_;
};

class Arb {
public:
    Arb() { arb_init(value_); }
    ~Arb() { arb_clear(value_); }
    Arb(const Arb&) = delete;
    Arb& operator=(const Arb&) = delete;
    operator arb_ptr() { return value_; }
    operator arb_srcptr() const { return value_; }
    // So that Arb's arb_midref and arb_radref macros take an Arb.
    arb_ptr operator->() { return value_; }
    arb_srcptr operator->() const { return value_; }

private:
    arb_t value_;
};

class Arf {
public:
    Arf() { arf_init(value_); }
    ~Arf() { arf_clear(value_); }
    Arf(const Arf&) = delete;
    Arf& operator=(const Arf&) = delete;
    operator arf_ptr() { return value_; }
    operator arf_srcptr() const { return value_; }

private:
    arf_t value_;
};

class Mag {
public:
    Mag() { mag_init(value_); }
    ~Mag() { mag_clear(value_); }
    Mag(const Mag&) = delete;
    Mag& operator=(const Mag&) = delete;
    operator mag_ptr() { return value_; }
    operator mag_srcptr() const { return value_; }

private:
    mag_t value_;
};

class Fmpz {
public:
    Fmpz() { fmpz_init(value_); }
    ~Fmpz() { fmpz_clear(value_); }
    Fmpz(const Fmpz&) = delete;
    Fmpz& operator=(const Fmpz&) = delete;
    operator fmpz*() { return value_; }
    operator const fmpz*() const { return value_; }

private:
    fmpz_t value_;
};

// An upper bound of m as a double (+inf when m exceeds the double range).
double upperBound(mag_srcptr m);

}  // namespace corvane::certify
