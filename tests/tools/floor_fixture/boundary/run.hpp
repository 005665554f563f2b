/*
 * Declares a stateless class whose two methods are defined in separate directories.
 */
#pragma once

class Run {
public:
    void compute();
    void write() const;
};
