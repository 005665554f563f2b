#include "slice/root_finder.hpp"

namespace corvane {

Complex estimateDerivative(const FareyWordTrace& f, Complex z, double h) {
    const Complex ih = I * h;
    const Complex fMinusH = f.evaluate(Complex{z.re - h, z.im});
    const Complex fPlusH = f.evaluate(Complex{z.re + h, z.im});
    const Complex fMinusIH = f.evaluate(z - ih);
    const Complex fPlusIH = f.evaluate(z + ih);
    const Complex realDiff = fPlusH - fMinusH;
    const Complex a{realDiff.re / h, realDiff.im / h};
    const Complex b = (fPlusIH - fMinusIH) / ih;
    return (a + b) * 0.25;
}

Complex findRoot(const FareyWordTrace& f, Complex start, const RootFinderSettings& settings) {
    Complex z = start;
    Complex zPrev = start;
    Complex fz = f.evaluate(z);
    int count = 0;
    for (;;) {
        // A NaN modulus is never greater than a tolerance, so NaN stops here.
        if (!(abs(fz) > settings.valueTolerance) && !(abs(z - zPrev) > settings.stepTolerance)) {
            return z;
        }
        if (count >= settings.maxIterations) return z;
        ++count;
        zPrev = z;
        const Complex d = estimateDerivative(f, z, settings.differenceStep);
        z = z - fz / d;
        fz = f.evaluate(z);
    }
}

}  // namespace corvane
