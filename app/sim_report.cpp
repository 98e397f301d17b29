// The simulator's report: per-play figures reduced to small tables, drawn by gnuplot as SVG and
// laid inline into one HTML file with the summary.
#include "engine/core/file_text.hpp"
#include "app/simulator.hpp"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <sstream>

#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace sim {

namespace {

// Indexed by variant number. The names also end the table files' names, so writeTables and expand
// must agree on them.
constexpr const char* kNames[] = {"A", "B"};

// Sorts its own copy and interpolates between the two nearest values. For 10, 20, 30, 40 and q
// 0.25 the place is 0.75, so the result is 10 + 10 * 0.75 = 17.5. An empty list gives 0.
double quantile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    double at = q * double(v.size() - 1);
    size_t lo = size_t(at);
    // For q = 1 the lower index is already the last one; without the limit the upper one would lie
    // past the end.
    size_t hi = std::min(lo + 1, v.size() - 1);
    return v[lo] + (v[hi] - v[lo]) * (at - double(lo));
}

// Keeps four significant digits: 12.3456 becomes 12.35, and 1234567 becomes 1.235e+06, which
// gnuplot reads as well.
std::string fmt(double v) {
    char b[48];
    std::snprintf(b, sizeof b, "%.4g", v);
    return b;
}

// Per variant, the tables the plots read.
void writeTables(const std::string& dir, int variant, const std::vector<PlayRow>& all) {
    // The maps sort by number, so the tables come out in rising play order, as the line plots
    // need. They hold pointers into `all`, which must not change while they are in use.
    std::map<int, std::vector<const PlayRow*>> byPlay;
    std::map<int, std::vector<const PlayRow*>> byPlayer;
    for (const PlayRow& r : all)
        if (r.variant == variant) {
            byPlay[r.play].push_back(&r);
            byPlayer[r.player].push_back(&r);
        }
    std::string v = kNames[variant];
    {
        // play, gold median, wallet median, levels medians x3, endings shares x3 (by block of ten)
        std::ofstream o(dir + "/by_play_" + v + ".dat");
        // Plays 1 to 10 are block 0, 11 to 20 block 1. This is a pass of its own because each
        // row's shares need the total of its whole block.
        std::map<int, std::map<std::string, int>> blocks;
        std::map<int, int> blockN;
        for (auto& [play, rows] : byPlay)
            for (const PlayRow* r : rows) {
                ++blocks[(play - 1) / 10][r->ending];
                ++blockN[(play - 1) / 10];
            }
        for (auto& [play, rows] : byPlay) {
            std::vector<double> gold, wallet, l0, l1, l2;
            for (const PlayRow* r : rows) {
                gold.push_back(r->gold);
                wallet.push_back(r->wallet);
                l0.push_back(r->levels[0]);
                l1.push_back(r->levels[1]);
                l2.push_back(r->levels[2]);
            }
            // All plays of a block get the same three shares, which draws as steps. n is at least
            // 1, since the play's own rows were counted above.
            int b = (play - 1) / 10;
            double n = blockN[b];
            // The plot scripts pick columns by number, so new ones belong at the end. The gold
            // quartiles are columns 10 and 11. An ending that did not occur in the block is looked
            // up as 0.
            o << play << ' ' << fmt(quantile(gold, 0.5)) << ' ' << fmt(quantile(wallet, 0.5)) << ' '
              << fmt(quantile(l0, 0.5)) << ' ' << fmt(quantile(l1, 0.5)) << ' ' << fmt(quantile(l2, 0.5)) << ' '
              << fmt(100 * blocks[b]["time"] / n) << ' ' << fmt(100 * blocks[b]["crash"] / n) << ' '
              << fmt(100 * blocks[b]["airplane"] / n) << ' ' << fmt(quantile(gold, 0.25)) << ' '
              << fmt(quantile(gold, 0.75)) << '\n';
        }
    }
    {
        // skin, median play at which it unlocked (players who reached it)
        std::ofstream o(dir + "/skins_" + v + ".dat");
        // Starts at 2 because each recorded row has at least one skin unlocked.
        for (int skin = 2; skin <= 8; ++skin) {
            std::vector<double> at;
            for (auto& [player, rows] : byPlayer)
                for (const PlayRow* r : rows)
                    if (r->skinsUnlocked >= skin) {
                        // Only the player's first row with enough skins counts. That is the
                        // earliest play because writeOutputs sorts the rows before the report is
                        // made.
                        at.push_back(r->play);
                        break;
                    }
            // A skin that nobody reached gets no line, so the plot shows a gap and not a 0. The
            // third column is how many players reached it.
            if (!at.empty()) o << skin << ' ' << fmt(quantile(at, 0.5)) << ' ' << at.size() << '\n';
        }
    }
    {
        // total upgrade levels (buckets of 6), height quartiles: x min q1 median q3 max
        std::map<int, std::vector<double>> heights;
        // Levels 3, 2 and 2 add up to 7, which falls in bucket 7 / 6 = 1 and is drawn at x = 1 * 6
        // + 3 = 9.
        for (auto& [play, rows] : byPlay)
            for (const PlayRow* r : rows) heights[(r->levels[0] + r->levels[1] + r->levels[2]) / 6].push_back(r->height);
        std::ofstream o(dir + "/heights_" + v + ".dat");
        // The outer ends are the 5 and 95 % quantiles, so a single extreme play does not stretch
        // the whiskers.
        for (auto& [bucket, h] : heights)
            o << bucket * 6 + 3 << ' ' << fmt(quantile(h, 0.05)) << ' ' << fmt(quantile(h, 0.25)) << ' '
              << fmt(quantile(h, 0.5)) << ' ' << fmt(quantile(h, 0.75)) << ' ' << fmt(quantile(h, 0.95)) << '\n';
    }
    {
        // play length histogram, 2 s bins: bin centre, share of plays
        std::map<int, int> bins;
        size_t n = 0;
        for (auto& [play, rows] : byPlay)
            for (const PlayRow* r : rows) {
                // At 60 frames a second, 450 frames are 7.5 s and go to bin 3, which covers 6 to 8
                // s and is drawn at 3 * 2 + 1 = 7.
                ++bins[int(double(r->frames) / 60.0 / 2.0)];
                ++n;
            }
        std::ofstream o(dir + "/lengths_" + v + ".dat");
        for (auto& [bin, count] : bins) o << bin * 2 + 1 << ' ' << fmt(100.0 * count / double(n)) << '\n';
    }
}

// One chart. `file` names the SVG that gnuplot writes and writeReport reads back, so it must be
// unique in the list.
struct Plot {
    const char* file;
    const char* title;
    std::string script; // for variant files named by @V
};

// Called once for the gnuplot script and once for the page, so headings and pictures come in the
// same order. Each script has one part between @EACH and @END; inside it @V is the variant's name
// and @O its sideways shift.
std::vector<Plot> plots() {
    return {
        {"gold", "Gold per play and wallet (medians over players)",
         "set xlabel 'play'; set ylabel 'gold per play'; set y2label 'wallet'; set y2tics; set ytics nomirror; "
         "set key top left;\nplot @EACH 'by_play_@V.dat' u 1:2 w l lw 2 t '@V gold per play', "
         "'by_play_@V.dat' u 1:3 axes x1y2 w l dt 2 lw 2 t '@V wallet'@END"},
        {"upgrades", "Upgrade levels over plays (medians)",
         "set xlabel 'play'; set ylabel 'level'; set key top left;\nplot @EACH 'by_play_@V.dat' u 1:4 w l lw 2 t '@V speed', "
         "'by_play_@V.dat' u 1:5 w l lw 2 t '@V time', 'by_play_@V.dat' u 1:6 w l lw 2 t '@V earnings'@END"},
        {"endings", "Endings by play number (share of plays, blocks of ten)",
         "set xlabel 'play'; set ylabel '% of plays'; set yrange [0:100]; set key outside bottom center horizontal;\n"
         "plot @EACH 'by_play_@V.dat' u 1:7 w steps lw 2 t '@V time', 'by_play_@V.dat' u 1:8 w steps lw 2 t '@V crash', "
         "'by_play_@V.dat' u 1:9 w steps lw 2 t '@V airplane'@END"},
        {"skins", "Plays to each skin (median play it unlocked)",
         "set xlabel 'skins unlocked'; set ylabel 'play'; set xtics 1; set yrange [0:*]; set key top left; set style fill solid 0.5; set boxwidth 0.35;\n"
         "plot @EACH 'skins_@V.dat' u ($1+@O):2 w boxes t '@V'@END"},
        {"heights", "Height by total upgrade level (5, 25, 50, 75, 95 %)",
         "set xlabel 'total upgrade levels'; set ylabel 'height'; set boxwidth 2; set style fill empty;\n"
         "plot @EACH 'heights_@V.dat' u ($1+@O*3):3:2:6:5 w candlesticks t '@V' whiskerbars, "
         "'heights_@V.dat' u ($1+@O*3):4:4:4:4 w candlesticks lw 2 notitle@END"},
        {"lengths", "Play length (share of plays, 2 s bins)",
         "set xlabel 'seconds'; set ylabel '% of plays'; set style fill solid 0.4; set boxwidth 2;\n"
         "plot @EACH 'lengths_@V.dat' u 1:2 w boxes t '@V'@END"},
    };
}

// Repeats the part between @EACH and @END for each variant.
std::string expand(std::string script, int variants) {
    // Both markers must be in the script. With two variants, "plot @EACH 'f_@V' t '@V'@END"
    // becomes "plot 'f_A' t 'A', 'f_B' t 'B'".
    auto a = script.find("@EACH "), b = script.find("@END");
    std::string part = script.substr(a + 6, b - a - 6), joined;
    for (int v = 0; v < variants; ++v) {
        std::string p = part;
        // Ends because the names put in do not contain "@V" themselves.
        for (size_t at; (at = p.find("@V")) != std::string::npos;) p.replace(at, 2, kNames[v]);
        // Moves B's boxes 0.4 to the right, so they stand beside A's. The heights plot multiplies
        // the shift by 3 for its wider spacing.
        for (size_t at; (at = p.find("@O")) != std::string::npos;) p.replace(at, 2, v ? "0.4" : "0");
        joined += (v ? ", " : "") + p;
    }
    return script.substr(0, a) + joined + script.substr(b + 4);
}

// Starts gnuplot directly, without a shell, and waits for it. True only if it exited by itself
// with code 0; death by a signal counts as failure.
bool runGnuplot(const std::string& dir, const std::string& script) {
    pid_t pid = ::fork();
    if (pid == 0) {
        // Changes the folder in the child only. The script names its tables and pictures without a
        // path, so gnuplot has to run where they are.
        if (::chdir(dir.c_str()) != 0) std::_Exit(127);
        // Comes back only if gnuplot could not be started, for example when it is not on the PATH;
        // the child then ends with 127.
        execlp("gnuplot", "gnuplot", script.c_str(), static_cast<char*>(nullptr));
        std::_Exit(127);
    }
    if (pid < 0) return false;
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// For text between tags: quotes are not replaced, so the result does not suit an attribute value.
std::string htmlEscape(const std::string& s) {
    std::string o;
    for (char c : s) {
        if (c == '<') o += "&lt;";
        else if (c == '>') o += "&gt;";
        else if (c == '&') o += "&amp;";
        else o += c;
    }
    return o;
}

} // namespace

// Writes the tables, has gnuplot draw them, then builds the page around the pictures. It returns
// false, with a message on `err`, if the drawing or the page fails.
bool writeReport(const std::string& dir, const Run& run, const std::vector<PlayRow>& rows, std::ostream& err) {
    std::string data = dir + "/plots";
    std::error_code ec;
    fs::create_directories(data, ec);
    // A run without a settings file still has one variant, A.
    int variants = std::max<int>(1, int(run.settings.size()));
    for (int v = 0; v < variants; ++v) writeTables(data, v, rows);
    std::ostringstream gp;
    // Each plot below starts with a reset, so axis ranges and styles do not carry over from the
    // one before; that is why the grid is set again each time.
    gp << "set terminal svg size 760,420 dynamic font 'DejaVu Sans,12' background '#ffffff'\nset grid\n";
    for (const Plot& p : plots())
        gp << "reset\nset grid\nset output '" << p.file << ".svg'\nset title '" << p.title << "'\n"
           << expand(p.script, variants) << "\nunset output\n";
    // The temporary stream closes at the end of this statement, so the script is on disk before
    // gnuplot starts.
    bool written = bool(std::ofstream(data + "/report.gp") << gp.str());
    if (!written || !runGnuplot(data, "report.gp")) {
        err << "splashdown: gnuplot could not draw the report (is gnuplot installed?); the CSV files are written\n";
        return false;
    }
    std::ostringstream h;
    std::time_t now = std::time(nullptr);
    char date[64];
    std::strftime(date, sizeof date, "%Y-%m-%d %H:%M UTC", std::gmtime(&now));
    h << "<!doctype html>\n<html><head><meta charset='utf-8'><title>Economy simulation</title>\n"
      << "<style>body{font-family:sans-serif;max-width:820px;margin:2em auto;color:#222}"
      << "table{border-collapse:collapse}td,th{border:1px solid #ccc;padding:2px 8px;text-align:right}"
      << "td:first-child{text-align:left}pre{background:#f4f4f4;padding:8px}</style></head><body>\n"
      << "<h1>Economy simulation</h1>\n<p>Drawn " << date << ".</p>\n<pre>" << htmlEscape(run.describe())
      << "</pre>\n<h2>Summary</h2>\n<table>\n";
    // The summary's CSV text is cut at the commas into table cells; its first line becomes the
    // heading row.
    std::istringstream summary(summaryCsv(run, rows));
    std::string line;
    bool head = true;
    while (std::getline(summary, line)) {
        h << "<tr>";
        std::istringstream cells(line);
        std::string cell;
        while (std::getline(cells, cell, ',')) h << (head ? "<th>" : "<td>") << htmlEscape(cell) << (head ? "</th>" : "</td>");
        h << "</tr>\n";
        head = false;
    }
    h << "</table>\n";
    for (const Plot& p : plots()) {
        // A picture that cannot be read leaves its heading with nothing under it, and the rest of
        // the page is still written.
        std::string svg = sd::readFileText(data + "/" + p.file + ".svg").value_or("");
        // Whatever precedes the svg tag, such as an XML declaration, is cut off because it has no
        // place inside an HTML body.
        auto start = svg.find("<svg");
        h << "<h2>" << p.title << "</h2>\n" << (start == std::string::npos ? "" : svg.substr(start)) << "\n";
    }
    h << "</body></html>\n";
    // Opened only now that the whole page is in memory, so a failed drawing leaves an earlier
    // report.html as it was.
    std::ofstream out(dir + "/report.html", std::ios::binary);
    out << h.str();
    if (!out) {
        err << "splashdown: cannot write " << dir << "/report.html\n";
        return false;
    }
    return true;
}

} // namespace sim
