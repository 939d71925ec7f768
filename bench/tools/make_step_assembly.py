#!/usr/bin/env python3
"""make_step_assembly.py OUT COUNT PART...

Writes OUT, a STEP assembly of COUNT components placed side by side on a
grid, each a whole copy of one of the PART files (taken in turn) with its
instances renumbered, so that a large file with the mix of real parts can be
made from the small files of the test data (the memory and speed figures of
the import are taken on such a file). Each part must name its product
through one SHAPE_DEFINITION_REPRESENTATION.
"""
import re
import sys


def records(text):
    """The records of the DATA section as (number, body) with the body's
    text as written (strings and comments kept)."""
    start = text.index("DATA;") + len("DATA;")
    out = []
    i, n = start, len(text)
    current = []
    while i < n:
        c = text[i]
        if c == "'":
            j = i + 1
            while True:
                j = text.index("'", j)
                if j + 1 < n and text[j + 1] == "'":
                    j += 2
                    continue
                break
            current.append(text[i:j + 1])
            i = j + 1
            continue
        if c == "/" and i + 1 < n and text[i + 1] == "*":
            i = text.index("*/", i + 2) + 2
            continue
        if c == ";":
            record = "".join(current).strip()
            current = []
            i += 1
            if record.startswith("ENDSEC"):
                break
            if record:
                out.append(record)
            continue
        current.append(c)
        i += 1
    result = []
    for record in out:
        m = re.match(r"#(\d+)\s*=\s*(.*)$", record, re.S)
        if not m:
            raise SystemExit("unexpected record: " + record[:80])
        result.append((int(m.group(1)), m.group(2)))
    return result


def shift(body, offset):
    """The body with every instance name outside strings moved by offset."""
    parts = re.split(r"('(?:[^']|'')*')", body)
    for k in range(0, len(parts), 2):
        parts[k] = re.sub(r"#(\d+)", lambda m: "#%d" % (int(m.group(1)) + offset), parts[k])
    return "".join(parts).replace("\n", "").replace("\r", "")


def references(body):
    parts = re.split(r"('(?:[^']|'')*')", body)
    found = []
    for k in range(0, len(parts), 2):
        found += [int(x) for x in re.findall(r"#(\d+)", parts[k])]
    return found


def product_of(recs):
    """The product definition and the shape representation of the part."""
    by_number = dict(recs)
    sdr = [b for _, b in recs if re.match(r"SHAPE_DEFINITION_REPRESENTATION\s*\(", b)]
    if len(sdr) != 1:
        raise SystemExit("a part must have one SHAPE_DEFINITION_REPRESENTATION")
    pds, rep = references(sdr[0])[:2]
    pd = references(by_number[pds])[0]
    return pd, rep


def main():
    if len(sys.argv) < 4:
        raise SystemExit(__doc__)
    out_path, count, part_paths = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
    parts = []
    for path in part_paths:
        with open(path, encoding="latin-1") as f:
            recs = records(f.read())
        parts.append((recs, product_of(recs)))
    lines = []
    offset = 0
    components = []
    for k in range(count):
        recs, (pd, rep) = parts[k % len(parts)]
        for number, body in recs:
            lines.append("#%d=%s;" % (number + offset, shift(body, offset)))
        components.append((pd + offset, rep + offset))
        offset += max(n for n, _ in recs) + 1
    n = offset + 1

    def add(body):
        nonlocal n
        lines.append("#%d=%s;" % (n, body))
        n += 1
        return n - 1

    app = add("APPLICATION_CONTEXT('automotive design')")
    pc = add("PRODUCT_CONTEXT('',#%d,'mechanical')" % app)
    pdc = add("PRODUCT_DEFINITION_CONTEXT('part definition',#%d,'design')" % app)
    length = add("(LENGTH_UNIT()NAMED_UNIT(*)SI_UNIT(.MILLI.,.METRE.))")
    angle = add("(NAMED_UNIT(*)PLANE_ANGLE_UNIT()SI_UNIT($,.RADIAN.))")
    solid = add("(NAMED_UNIT(*)SI_UNIT($,.STERADIAN.)SOLID_ANGLE_UNIT())")
    uncertainty = add("UNCERTAINTY_MEASURE_WITH_UNIT(LENGTH_MEASURE(1.E-05),#%d,'distance_accuracy_value','')" % length)
    context = add("(GEOMETRIC_REPRESENTATION_CONTEXT(3)GLOBAL_UNCERTAINTY_ASSIGNED_CONTEXT((#%d))"
                  "GLOBAL_UNIT_ASSIGNED_CONTEXT((#%d,#%d,#%d))REPRESENTATION_CONTEXT('',''))"
                  % (uncertainty, length, angle, solid))

    def axis(x, y):
        p = add("CARTESIAN_POINT('',(%.1f,%.1f,0.))" % (x, y))
        z = add("DIRECTION('',(0.,0.,1.))")
        r = add("DIRECTION('',(1.,0.,0.))")
        return add("AXIS2_PLACEMENT_3D('',#%d,#%d,#%d)" % (p, z, r))

    origin = axis(0.0, 0.0)
    side = max(1, int(count ** 0.5 + 0.999))
    placements = [axis(300.0 * (k % side), 300.0 * (k // side)) for k in range(count)]
    asm_rep = add("SHAPE_REPRESENTATION('',(%s),#%d)" % (",".join("#%d" % p for p in placements), context))
    product = add("PRODUCT('ASSEMBLY','Assembly of %d parts','',(#%d))" % (count, pc))
    pdf = add("PRODUCT_DEFINITION_FORMATION('','',#%d)" % product)
    asm_pd = add("PRODUCT_DEFINITION('design','',#%d,#%d)" % (pdf, pdc))
    asm_pds = add("PRODUCT_DEFINITION_SHAPE('','',#%d)" % asm_pd)
    add("SHAPE_DEFINITION_REPRESENTATION(#%d,#%d)" % (asm_pds, asm_rep))
    for k, (pd, rep) in enumerate(components):
        nauo = add("NEXT_ASSEMBLY_USAGE_OCCURRENCE('%d','','',#%d,#%d,$)" % (k + 1, asm_pd, pd))
        pds = add("PRODUCT_DEFINITION_SHAPE('','',#%d)" % nauo)
        idt = add("ITEM_DEFINED_TRANSFORMATION('','',#%d,#%d)" % (origin, placements[k]))
        rr = add("(REPRESENTATION_RELATIONSHIP('','',#%d,#%d)REPRESENTATION_RELATIONSHIP_WITH_TRANSFORMATION(#%d)"
                 "SHAPE_REPRESENTATION_RELATIONSHIP())" % (rep, asm_rep, idt))
        add("CONTEXT_DEPENDENT_SHAPE_REPRESENTATION(#%d,#%d)" % (rr, pds))
    with open(out_path, "w", encoding="latin-1", newline="\n") as f:
        f.write("ISO-10303-21;\nHEADER;\nFILE_DESCRIPTION(('generated assembly'),'2;1');\n"
                "FILE_NAME('%s','2026-12-15T00:00:00',(''),(''),'make_step_assembly','','');\n"
                "FILE_SCHEMA(('AUTOMOTIVE_DESIGN { 1 0 10303 214 1 1 1 1 }'));\nENDSEC;\nDATA;\n" % out_path.split("/")[-1])
        f.write("\n".join(lines))
        f.write("\nENDSEC;\nEND-ISO-10303-21;\n")


if __name__ == "__main__":
    main()
