#include "cli/Completion.h"

#include "cli/CommandSpec.h"

#include <QStringList>

namespace cli {
namespace {

// Every name of the options, "-c --count".
QStringList Names(const std::vector<TOptionSpec> &options, bool valued) {
    QStringList names;
    for (const TOptionSpec &option : options) {
        if (valued != (option.Value != nullptr))
            continue;
        for (const char *letter = option.Shorts; *letter; ++letter)
            names << QStringLiteral("-") + QLatin1Char(*letter);
        names << QStringLiteral("--") + QLatin1String(option.Long);
    }
    return names;
}

QStringList ValueNames(const std::vector<TOptionSpec> &options, const char *value) {
    std::vector<TOptionSpec> chosen;
    for (const TOptionSpec &option : options)
        if (option.Value && qstrcmp(option.Value, value) == 0)
            chosen.push_back(option);
    return Names(chosen, true);
}

QString CaseLine(const QStringList &names, const QString &action) {
    return names.isEmpty() ? QString()
                           : QStringLiteral("            ") + names.join(QLatin1Char('|')) +
                                 QStringLiteral(") ") + action + QStringLiteral(" ;;\n");
}

} // namespace

QString BashCompletion() {
    QStringList commands;
    for (const TCommandSpec &command : Commands())
        commands << QLatin1String(command.Name);
    const QString global = Names(GlobalOptions(), false).join(QLatin1Char(' '));
    QString out =
        QStringLiteral("# bash completion for quorvix, written by the build from the commands' tables\n"
                       "_quorvix() {\n"
                       "    local cur prev command word\n"
                       "    cur=${COMP_WORDS[COMP_CWORD]}\n"
                       "    prev=${COMP_WORDS[COMP_CWORD-1]}\n"
                       "    for word in \"${COMP_WORDS[@]:1:COMP_CWORD-1}\"; do\n"
                       "        [[ $word == -* ]] || { command=$word; break; }\n"
                       "    done\n"
                       "    if [[ -z $command ]]; then\n"
                       "        COMPREPLY=($(compgen -W \"") +
        commands.join(QLatin1Char(' ')) + QLatin1Char(' ') + global +
        QStringLiteral("\" -- \"$cur\"))\n"
                       "        return\n"
                       "    fi\n"
                       "    local options hosts=1\n"
                       "    case $command in\n");
    for (const TCommandSpec &command : Commands()) {
        const std::vector<TOptionSpec> &options = command.Options;
        out += QStringLiteral("    ") + QLatin1String(command.Name) +
               QStringLiteral(")\n        case $prev in\n");
        out += CaseLine(ValueNames(options, "FILE"),
                        QStringLiteral("COMPREPLY=($(compgen -f -- \"$cur\")); return"));
        out += CaseLine(ValueNames(options, "HOST"),
                        QStringLiteral("COMPREPLY=($(compgen -A hostname -- \"$cur\")); return"));
        out += CaseLine(ValueNames(options, "TYPE"),
                        QStringLiteral("COMPREPLY=($(compgen -W \"A AAAA MX PTR\" -- \"$cur\")); return"));
        // A program by name, or by its path.
        out += CaseLine(ValueNames(options, "COMMAND"),
                        QStringLiteral("[[ $cur == */* ]] && COMPREPLY=($(compgen -f -- \"$cur\")) || "
                                       "COMPREPLY=($(compgen -c -- \"$cur\")); return"));
        QStringList others = Names(options, true);
        for (const char *kind : {"FILE", "HOST", "TYPE", "COMMAND"})
            for (const QString &name : ValueNames(options, kind))
                others.removeAll(name);
        out += CaseLine(others, QStringLiteral("return"));
        out += QStringLiteral("        esac\n        options=\"") +
               (Names(options, false) + Names(options, true)).join(QLatin1Char(' ')) + QLatin1Char(' ') +
               global + QStringLiteral("\"\n");
        if (command.Arguments.empty())
            out += QStringLiteral("        hosts=0\n");
        out += QStringLiteral("        ;;\n");
    }
    out += QStringLiteral("    *) return ;;\n"
                          "    esac\n"
                          "    if [[ $cur == -* || $hosts == 0 ]]; then\n"
                          "        COMPREPLY=($(compgen -W \"$options\" -- \"$cur\"))\n"
                          "    else\n"
                          "        COMPREPLY=($(compgen -A hostname -- \"$cur\"))\n"
                          "    fi\n"
                          "}\n"
                          "complete -F _quorvix quorvix\n");
    return out;
}

} // namespace cli
