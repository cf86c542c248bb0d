# A sales report as scripts write them: 100,000 records built as CSV text, split back into fields,
# aggregated in dicts by region, product and month, and printed with formatted numbers and dates.
import datetime

RECORDS = 100000
REGIONS = ["North", "South", "East", "West", "Central"]
PRODUCTS = ("Anvil,Bracket,Cable,Dowel,Easel,Flange,Gasket,Hinge,Insulator,Jack,Knob,Lever,"
            "Mallet,Nozzle,Oiler,Pulley,Quill,Rivet,Sprocket,Trowel,Valve,Washer,Yoke,Zipper").split(",")


def build_records(count):
    start = datetime.date(2026, 1, 1)
    lines = []
    for i in range(1, count + 1):
        qty = (i * 7) % 13 + 1
        cents = (i * 7919) % 50000 + 99
        d = start + datetime.timedelta(days=(i * 13) % 365)
        lines.append(f"R{i},{REGIONS[i % 5]},{PRODUCTS[(i * 31) % 24]},{qty},{cents / 100:g},{d.isoformat()}")
    return "\n".join(lines)


def add_to(totals, counts, key, amount):
    if key in totals:
        totals[key] += amount
        counts[key] += 1
    else:
        totals[key] = amount
        counts[key] = 1


def keys_by_total(totals):
    return sorted(totals, key=totals.get, reverse=True)


def money(cents):
    return f"{cents / 100:,.2f}"


def long_date(d):
    return f"{d:%A}, {d:%B} {d.day}, {d.year}"


def main():
    by_region, region_count = {}, {}
    by_product, product_count = {}, {}
    by_month, month_count = {}, {}
    lines = build_records(RECORDS).split("\n")
    grand = units = biggest = 0
    biggest_line = ""
    for line in lines:
        fields = line.split(",")
        qty = int(fields[3])
        cents = round(float(fields[4]) * 100)
        amount = qty * cents
        grand += amount
        units += qty
        add_to(by_region, region_count, fields[1], amount)
        add_to(by_product, product_count, fields[2], amount)
        add_to(by_month, month_count, fields[5][:7], amount)
        if amount > biggest:
            biggest = amount
            biggest_line = line

    print("Sales report for " + long_date(datetime.date(2026, 12, 31)))
    print(f"Records: {len(lines):,}, units: {units:,}, revenue: {money(grand)}")
    print(f"Average unit price: {round(grand / units / 100, 4)}")
    print("")
    print("Region       Revenue        Share   Orders   Average")
    for key in keys_by_total(by_region):
        avg = int(by_region[key] / region_count[key])
        print(f"{key:<8}{money(by_region[key]):>16}{by_region[key] / grand:>9.1%}"
              f"{region_count[key]:>9,}{money(avg):>10}")
    print("")
    print("Top products")
    keys = keys_by_total(by_product)
    for i, key in enumerate(keys[:10]):
        print(f"{i + 1:>2}. {key:<10}{money(by_product[key]):>16}{by_product[key] / grand:>9.2%}")
    print("Others: " + ", ".join(keys[10:]))
    print("")
    print("Month                Revenue   Orders   Change")
    previous = 0
    for key in sorted(by_month):
        row = f"{int(key[5:7])}/1/{key[:4]}"
        row = f"{row:<12}{money(by_month[key]):>16}{month_count[key]:>9,}"
        if previous > 0:
            row += f"{(by_month[key] - previous) / previous:>9.1%}"
        else:
            row += f"{'-':>9}"
        previous = by_month[key]
        print(row)
    print("")
    f = biggest_line.split(",")
    print(f"Largest order: {f[0]} ({f[2]} x{f[3]} at {f[4]}, {f[1]}, "
          f"{long_date(datetime.date.fromisoformat(f[5]))}): {money(biggest)}")


main()
