#!/usr/bin/python3
"""Independent reference values for the spectral and FIR design tests.

Computed with numpy's FFT and scipy.signal (welch, remez) only; the C++ code under test is not
consulted. Writes tests/data/fft_reference.json:

    /usr/bin/python3 tests/tools/fft_reference.py > tests/data/fft_reference.json

The test signals are closed formulas that the C++ tests evaluate the same way.
"""
import json
import sys

import numpy as np
import scipy.signal


def test_signal(count, offset=0):
    """Two tones, a chirp and an offset: the same formula as in the C++ tests."""
    i = np.arange(offset, offset + count, dtype=np.float64)
    return (1.3 * np.sin(2.0 * np.pi * 0.0375 * i)
            + 0.4 * np.cos(2.0 * np.pi * 0.1234 * i + 0.3)
            + 0.2 * np.sin(0.0007 * i * i)
            + 0.05)


def test_kernel(taps):
    """An asymmetric kernel, so that the orientation of the convolution shows."""
    j = np.arange(taps, dtype=np.float64)
    return 0.01 * np.cos(0.05 * j * j) + 0.002 * j / taps


def welch_segment_starts(count, n):
    """Segments every trunc(0.7 n) samples; a final one ending one sample before the end."""
    hop = int(0.7 * n)
    starts, start, final = [0], 0, False
    while not final:
        start += hop
        remaining = count - start
        if 0.3 * n > remaining:
            break
        if remaining < n:
            start, final = count - n - 1, True
            if start < 0:
                break
        elif start > count - n - 1:
            break
        starts.append(start)
    return starts


def welch_reference(x, n, kind, period, starts):
    """Averages scipy's one-sided periodic-Hann density over the given segments.

    The amplitude and density of the program relate to scipy's density D (which doubles every
    bin but DC) by: density = D (DC: 2 D), amplitude = sqrt(density / (period n)).
    """
    fs = 1.0 / period
    acc = np.zeros(n // 2 + 1)
    for s in starts:
        _, d = scipy.signal.welch(x[s:s + n], fs=fs, window='hann', nperseg=n, noverlap=0,
                                  detrend=False, scaling='density', return_onesided=True)
        acc += d
    density = acc[:n // 2] / len(starts)
    density[0] *= 2.0
    if kind == 1:
        return density
    return np.sqrt(density / (period * n))


def values(a):
    return [float(v) for v in a]


def main():
    out = {}

    # Complex FFT of 64 points: forward (negative exponent) and unscaled inverse.
    m = 6
    n = 1 << m
    z = test_signal(n) + 0.5j * test_signal(n, 1000)
    fwd = np.fft.fft(z)
    inv = np.fft.ifft(z) * n
    out['fft'] = {
        'm': m,
        'forward': values(np.column_stack([fwd.real, fwd.imag]).ravel()),
        'inverse': values(np.column_stack([inv.real, inv.imag]).ravel()),
    }

    # One-sided amplitude spectrum 2|X_k|/n of a rectangular block.
    n = 256
    out['amplitude'] = {'n': n, 'values': values(2.0 * np.abs(np.fft.rfft(test_signal(n)))[:n // 2] / n)}

    # Welch spectra.
    cases = []
    for count, n, kind, period, stride in [(5000, 4096, 0, 0.001, 4), (5000, 4096, 1, 0.001, 4),
                                           (3000, 512, 0, 0.002, 1), (3000, 512, 1, 0.002, 1),
                                           (512, 512, 0, 0.001, 1), (1024, 256, 1, 1.0 / 99.0, 1)]:
        starts = welch_segment_starts(count, n)
        ref = welch_reference(test_signal(count), n, kind, period, starts)
        cases.append({'count': count, 'n': n, 'kind': kind, 'period': period, 'starts': starts,
                      'stride': stride, 'values': values(ref[::stride])})
    out['welch'] = cases

    # Squared real cepstrum of the spectrum averaged over consecutive blocks.
    cases = []
    for count, n, segments in [(2048, 512, 3), (1024, 1024, 1)]:
        x = test_signal(count)
        spectrum = np.mean([np.fft.fft(x[s * n:(s + 1) * n]) for s in range(segments)], axis=0)
        c = np.fft.ifft(np.log(np.abs(spectrum))).real
        cases.append({'count': count, 'n': n, 'segments': segments, 'values': values(c * c)})
    out['cepstrum'] = cases

    # Equiripple designs: the program's 121-tap low-passes and high-passes at 1000 Hz, plus
    # designs of the other filter cases (bands not reaching 0 or fs/2, even lengths, Hilbert
    # transformers, differentiators).
    designs = []

    def design(name, line, taps, bands, desired, weight, fs, kind):
        h = scipy.signal.remez(taps, bands, desired, weight=weight, fs=fs, type=kind,
                               maxiter=25, grid_density=16)
        designs.append({'name': name, 'line': line, 'taps': taps, 'h': values(h)})

    for cutoff in (10, 40, 100):
        pb, sb = cutoff - 7.5, cutoff + 17.5
        design('lowpass%d' % cutoff,
               '1000.000000 121 1 2 16 0 %f %f 500.000000 1 0 1 1 fkon.txt freq.txt param.txt\n' % (pb, sb),
               121, [0, pb, sb, 500], [1, 0], [1, 1], 1000.0, 'bandpass')
    for cutoff in (18, 50):
        sb, pb = cutoff - 17.5, cutoff + 7.5
        design('highpass%d' % cutoff,
               '1000.000000 121 1 2 16 0 %f %f 500.000000 0 1 1 1 fkon.txt freq.txt param.txt\n' % (sb, pb),
               121, [0, sb, pb, 500], [0, 1], [1, 1], 1000.0, 'bandpass')
    design('bandpass_inner', '2.0 41 1 2 16 0.1 0.3 0.4 0.9 0 1 3 1',
           41, [0.1, 0.3, 0.4, 0.9], [0, 1], [3, 1], 2.0, 'bandpass')
    design('lowpass_even', '1 30 1 2 16 0 0.2 0.3 0.5 1 0 1 10',
           30, [0, 0.2, 0.3, 0.5], [1, 0], [1, 10], 1.0, 'bandpass')
    design('hilbert_odd', '1 31 3 1 16 0.05 0.45 1 1', 31, [0.05, 0.45], [1], [1], 1.0, 'hilbert')
    design('hilbert_even', '1 30 3 1 16 0.05 0.5 1 1', 30, [0.05, 0.5], [1], [1], 1.0, 'hilbert')
    design('differentiator_even', '1 32 2 1 16 0 0.4 1 1', 32, [0, 0.4], [1], [1], 1.0, 'differentiator')
    design('differentiator_odd', '1 31 2 1 16 0.02 0.45 1 1', 31, [0.02, 0.45], [1], [1], 1.0, 'differentiator')
    out['remez'] = designs

    # Convolution placed at offset taps // 2, the ends copied from the input.
    count, taps = 400, 121
    x = test_signal(count)
    y = x.copy()
    h = taps // 2
    valid = np.convolve(x, test_kernel(taps)[::-1], mode='valid')  # y[i] = sum_j k[j] x[i+j]
    y[h:h + count - taps] = valid[:count - taps]
    y[:h + 1] = x[:h + 1]
    y[count - h - 1:] = x[count - h - 1:]
    out['convolution'] = {'count': count, 'taps': taps, 'output': values(y)}

    json.dump(out, sys.stdout, indent=0)
    sys.stdout.write('\n')


if __name__ == '__main__':
    main()
