#pragma once
// Configuration images of a standard and a variant 12-channel unit, for the page's tests and
// its picture.
#include "devices/PV12/PV12Config.h"

// Four sensors on a 2:1 suspension, CAN 50 kbit/s node 125 (3125), a reserved byte set.
inline PV12CONFIG StandardConfig() {
  PV12CONFIG c;
  c.bySensors = 4;
  c.nSuspension = 2;
  c.nTare = 980;
  c.nLimit = {1000, 2000, 3000, 4000};
  c.byCloser = {0, 1, 0, 1};
  c.nLoadDifference = 50;
  c.nFullScale = 5000;
  c.wCan = 3125;
  c.wCobId = 0x181;
  c.wInhibit = 15;
  c.wEvent = 100;
  c.wHeartbeat = 1000;
  c.byAnalogOffset = 5;
  c.bySensorType = 5;
  c.wRecordA = 0x11;
  c.wRecordB = 0x22;
  c.id = {0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6};
  c.reserved[7] = 0x77;
  return c;
}

// Six sensors, ratio 2:3, sensors 1 and 3 deformed, 1234 counts on floor 1.
inline PV12VARIANTCONFIG VariantConfig() {
  PV12VARIANTCONFIG c;
  c.nSensors = 6;
  c.nRatioFirst = 2;
  c.nRatioSecond = 3;
  c.bySensorType = 2;
  c.byCarId = 4;
  c.id = {1, 2, 3, 4, 5, 6};
  c.dwEolTrips = 70000;
  c.wEolRunTime = 300;
  c.wDeformedMask = 0x0005;
  c.wFloorTrips[0] = 1234;
  c.byWdCount = 3;
  return c;
}
