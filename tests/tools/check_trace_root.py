#!/usr/bin/python3
"""Checks a cusp written by corvane-certify against mpmath.

usage: check_trace_root.py P Q RE_START IM_START RE IM RADIUS DIGITS

Newton's method on tr W_{P/Q}(mu) = 2 in mpmath at DIGITS + 30 digits, the
trace and its derivative taken down the Stern-Brocot tree one step at a time
(tr W_{0/1} = -i mu, tr W_{1/0} = 2, tr W_{1/1} = -i mu + 2i, and
t = tA tB - tC), from the start point, settles on a root. Exit status 0 when
the written parts RE and IM lie within RADIUS of that root's parts and
RADIUS is below half a unit of the last written place; 1 otherwise, with the
root printed.
"""
import sys

import mpmath as mp


def trace(p, q, mu):
    # (value, derivative) of the base words and the walk from 1/1
    left, right, mid = (-1j * mu, -1j), (2, 0), (-1j * mu + 2j, -1j)
    lf, rf, mf = (0, 1), (1, 0), (1, 1)
    if p == 0:
        return left
    while mf[0] * q != mf[1] * p:
        if p * mf[1] < q * mf[0]:
            new = (left[0] * mid[0] - right[0], left[1] * mid[0] + left[0] * mid[1] - right[1])
            rf, right = mf, mid
        else:
            new = (mid[0] * right[0] - left[0], mid[1] * right[0] + mid[0] * right[1] - left[1])
            lf, left = mf, mid
        mf = (lf[0] + rf[0], lf[1] + rf[1])
        mid = new
    return mid


def main():
    p, q = int(sys.argv[1]), int(sys.argv[2])
    digits = int(sys.argv[8])
    mp.mp.dps = digits + 30
    mu = mp.mpc(sys.argv[3], sys.argv[4])
    for _ in range(200):
        value, derivative = trace(p, q, mu)
        step = (value - 2) / derivative
        mu -= step
        if abs(step) < mp.mpf(10) ** (-(digits + 20)):
            break
    re, im, radius = mp.mpf(sys.argv[5]), mp.mpf(sys.argv[6]), mp.mpf(sys.argv[7])
    # the place of the last written digit, from the written texts
    decimals = max(len(t.split('.')[1]) if '.' in t else 0 for t in sys.argv[5:7])
    half = mp.mpf(10) ** (-decimals) / 2
    ok = abs(re - mu.real) <= radius and abs(im - mu.imag) <= radius and radius < half
    if not ok:
        print(mp.nstr(mu.real, digits + 10), mp.nstr(mu.imag, digits + 10))
    return 0 if ok else 1


if __name__ == '__main__':
    sys.exit(main())
