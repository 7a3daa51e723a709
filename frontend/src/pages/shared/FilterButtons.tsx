import clsx from "clsx";

export interface FilterChoice<K extends string> {
  key: K;
  label: string;
}

/** A row of toggle buttons, one pressed: the filter a list is shown under. */
export function FilterButtons<K extends string>(props: {
  filters: readonly FilterChoice<K>[];
  value: K;
  onChange: (key: K) => void;
  testIdPrefix: string;
}) {
  const { filters, value, onChange, testIdPrefix } = props;
  return (
    <div className="flex flex-wrap gap-2" role="group" aria-label="Filter">
      {filters.map(({ key, label }) => (
        <button
          key={key}
          type="button"
          data-testid={`${testIdPrefix}-${key}`}
          aria-pressed={value === key}
          onClick={() => onChange(key)}
          className={clsx(
            "rounded-lg px-3 py-1.5 text-xs font-bold",
            value === key ? "bg-purple-600 text-white" : "bg-zinc-900 text-zinc-400 hover:bg-zinc-800",
          )}
        >
          {label}
        </button>
      ))}
    </div>
  );
}
