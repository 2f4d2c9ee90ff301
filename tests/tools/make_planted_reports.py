#!/usr/bin/env python3
"""Writes the small PDF reports with planted faults that scripts/check-report-pdf must find
(tests/data/reportcheck/), and one without a fault that it must pass. Plain PDF 1.4 with the
standard Helvetica fonts, A4, text only; run it again after a change and commit the output."""
from pathlib import Path

A4 = (595, 842)


def pdf(pages):
    """pages: a list of pages, each a list of (x, y, size, bold, text), y from the bottom."""
    objects = ["<< /Type /Catalog /Pages 2 0 R >>", None,
               "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
               "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold >>"]
    kids = []
    for lines in pages:
        stream = "".join(f"BT /{'F2' if bold else 'F1'} {size} Tf {x} {y} Td ({text}) Tj ET\n"
                         for x, y, size, bold, text in lines)
        objects.append(f"<< /Length {len(stream)} >>\nstream\n{stream}endstream")
        objects.append(f"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 {A4[0]} {A4[1]}] "
                       f"/Resources << /Font << /F1 3 0 R /F2 4 0 R >> >> /Contents {len(objects)} 0 R >>")
        kids.append(f"{len(objects)} 0 R")
    objects[1] = f"<< /Type /Pages /Kids [{' '.join(kids)}] /Count {len(kids)} >>"
    out = "%PDF-1.4\n"
    offsets = []
    for number, body in enumerate(objects, start=1):
        offsets.append(len(out))
        out += f"{number} 0 obj\n{body}\nendobj\n"
    xref = len(out)
    out += f"xref\n0 {len(objects) + 1}\n0000000000 65535 f \n"
    out += "".join(f"{offset:010d} 00000 n \n" for offset in offsets)
    out += f"trailer\n<< /Size {len(objects) + 1} /Root 1 0 R >>\nstartxref\n{xref}\n%%EOF\n"
    return out.encode("latin-1")


def body(first, last, top):
    return [(50, top - 14 * i, 10, False, f"Measured value {i} 12.5 kg") for i in range(first, last)]


def footer(page):
    return [(50, 30, 10, False, f"Quillon 1.99 Page {page} / 2")]


def main():
    folder = Path(__file__).resolve().parents[1] / "data" / "reportcheck"
    folder.mkdir(parents=True, exist_ok=True)
    title = [(50, 790, 16, True, "Inspection Report")]
    # The heading ends page 1; its lines stand on page 2.
    orphan = [title + body(0, 40, 760) + [(50, 120, 14, True, "Emergency Brake")] + footer(1),
              [(50, 790, 10, False, "Braking distance 1.25 m")] + body(40, 50, 770) + footer(2)]
    # A figure that is not a number.
    nan = [title + body(0, 10, 760) + [(50, 600, 10, False, "Max. deviation nan kg")] + footer(1),
           body(10, 20, 790) + footer(2)]
    # A figure left blank between its label and its unit, and the "no value" marker printed
    # as a figure, once in each of its two spellings.
    no_figure = [title + body(0, 10, 760) + [(50, 600, 10, False, "Average deviation"),
                                            (250, 600, 10, False, "kg"), (350, 600, 10, False, "4.00 %"),
                                            (50, 586, 10, False, "Weight -9,999 kg"),
                                            (50, 572, 10, False, "Weight (unit evaluation) -9999 kg")] + footer(1),
                 body(10, 20, 790) + footer(2)]
    # A unit standing after a "-" that is no figure, and the marks of a percentage without
    # meaning printed as figures, one each.
    no_meaning = [title + body(0, 10, 760) + [(50, 600, 10, False, "Max. deviation"), (250, 600, 10, False, "- kg"),
                                             (50, 586, 10, False, "Average deviation 0 kg (999.99 %)"),
                                             (50, 572, 10, False, "Spread 12 kg (999.9 %)"),
                                             (50, 558, 10, False, "Weights - Balancing 45 %")] + footer(1),
                  body(10, 20, 790) + footer(2)]
    # A heading with its lines, and a heading that ends the report: no fault. A figure that
    # means nothing is a "-" alone; a unit inside a sentence is no blank figure.
    clean = [title + body(0, 40, 760) + [(50, 160, 14, True, "Emergency Brake"),
                                         (50, 140, 10, False, "Braking distance 1.25 m"),
                                         (50, 126, 10, False, "Deceleration 3.1 m/s2"),
                                         (50, 112, 10, False, "Traction at speed"), (250, 112, 10, False, "-"),
                                         (350, 112, 10, False, "-"),
                                         (50, 98, 10, False, "Stopping distance given in m")] + footer(1),
             body(40, 50, 790) + [(50, 600, 14, True, "Comments")] + footer(2)]
    # Figures and dates of both languages on one page: a German decimal comma and month beside
    # an English month; the version and the German date with points are no faults.
    mixed = [title + [(50, 760, 10, False, "Pruefdatum 30 May 2026"),
                      (50, 746, 10, False, "Kalibriert 9 Dez. 2026"),
                      (50, 732, 10, False, "Verzoegerung 2,5 m/s2"),
                      (50, 718, 10, False, "Datum 30.05.26")] + footer(1)]
    # A German report with names and versions that keep their points (a standard's name, an
    # instrument's version in the column headed "Version") beside real figures with a point, one
    # of them the same text as the version.
    names = [title + [(50, 760, 10, False, "Norm A17.1/B44"),
                      (50, 746, 10, False, "Richtlinie EN 81-20"),
                      (50, 722, 10, True, "Modell"), (250, 722, 10, True, "Seriennummer"),
                      (400, 722, 10, True, "Version"),
                      (50, 708, 10, False, "Beschleunigungssensor"), (250, 708, 10, False, "4711"),
                      (400, 708, 10, False, "1.00"),
                      (50, 684, 10, False, "Gewicht 12.5 kg"),
                      (50, 670, 10, False, "Faktor 0.75"),
                      (50, 656, 10, False, "Bremsweg"), (400, 656, 10, False, "1.00 m")] + footer(1)]
    for name, pages in (("orphan-heading.pdf", orphan), ("nan.pdf", nan), ("no-figure.pdf", no_figure),
                        ("no-meaning.pdf", no_meaning),
                        ("clean.pdf", clean),
                        ("mixed-languages.pdf", mixed), ("names-and-versions.pdf", names)):
        (folder / name).write_bytes(pdf(pages))


if __name__ == "__main__":
    main()
