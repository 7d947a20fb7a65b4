#pragma once

// What a line graph asks for its points: how many records there are, and
// for each record its x (field 0) and its y (field 1).
class MWLineGraphDataSource
{
public:
    enum Field { X = 0, Y = 1 };

    virtual ~MWLineGraphDataSource() = default;
    virtual int numberOfRecords() const = 0;
    virtual double numberForPlot(int field, int recordIndex) const = 0;
};
