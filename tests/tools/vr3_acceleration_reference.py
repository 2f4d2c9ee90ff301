#!/usr/bin/python3
"""Independent reference for the acceleration recorder's conversion of raw counts to m/s^2.

Per channel k: c_k = (raw_k - offset_k) * 2 * g / gain_k, g = 9.80665. Axes 0..2 apply the
row-major axis matrix (stored as float32) to (c_0, c_1, c_2); Z (axis 2) and the fast
channel (axis 3) have g removed unless raw values are asked for.

Writes tests/data/tml/vr3_acceleration_reference.txt with
  offset o0 o1 o2 o3
  gain g0 g1 g2 g3
  axis a00 a01 ... a22            (float32 values, printed exactly)
  sample r0 r1 r2 r3 x y z z2 rx ry rz rz2

Run with Debian's python3-numpy:
  /usr/bin/python3 tests/tools/vr3_acceleration_reference.py > tests/data/tml/vr3_acceleration_reference.txt
"""
import numpy as np

G = 9.80665
offset = np.array([32768, 32000, 33500, 31000], dtype=np.int64)
gain = np.array([6553, 6400, 6700, 3276], dtype=np.int64)
axis = np.array([[0.98, 0.12, -0.05],
                 [-0.11, 0.97, 0.08],
                 [0.04, -0.09, 1.01]], dtype=np.float32)

rng = np.random.default_rng(20241)
raw = rng.integers(0, 65536, size=(12, 4), dtype=np.int64)
raw[0] = offset                    # zero acceleration on every channel
raw[1] = [0, 65535, 0, 65535]      # the ends of the count range

m = axis.astype(np.float64)
print("offset", *offset)
print("gain", *gain)
print("axis", *[repr(float(v)) for v in axis.flatten()])
for r in raw:
    c = (r - offset).astype(np.float64) * 2.0 * G / gain.astype(np.float64)
    xyz = m @ c[:3]
    processed = [xyz[0], xyz[1], xyz[2] - G, c[3] - G]
    rawvals = [c[0], c[1], c[2], c[3]]
    print("sample", *r, *[repr(float(v)) for v in processed + rawvals])
